#include "copy/ui/copycommand.h"

#include <QAbstractItemView>
#include <QPushButton>
#include <QScopeGuard>

#include "browser/browser.h"
#include "browser/songgridmodel.h"
#include "browser/ui/manualpage.h"
#include "browser/ui/windowrunview.h"
#include "copy/copyrun.h"
#include "copy/musicfolder.h"
#include "copy/namingscheme.h"
#include "copy/ui/targetfolderdialog.h"
#include "core/appcontext.h"

namespace {
#ifdef Q_OS_WIN
constexpr PathFlavour kPathFlavour = PathFlavour::Windows;
#else
constexpr PathFlavour kPathFlavour = PathFlavour::Posix;
#endif
}  // namespace

CopyCommand::CopyCommand(AppContext& app, Prompter& prompter, ManualPage& page,
                         std::function<void(const QString&)> setFreeSpaceText, std::function<void()> showLogPage,
                         QWidget* dialogParent)
    : QObject(&page),
      app_(app),
      page_(page),
      button_(page.copyButton()),
      dialog_(new TargetFolderDialog(app.catalogue, dialogParent)) {
  dialog_->setObjectName(QStringLiteral("TargetFolderDialog"));
  naming_ = std::make_unique<NamingScheme>(app.catalogue, app.log, app.settings.values(), app.state.iPodSongs,
                                           kPathFlavour, &page.songGrid());
  CopyRunHooks hooks;
  hooks.chooseTargetFolder = [this]() { return dialog_->ask(currentMusicFolder(), app_.settings.values().DestDir); };
  hooks.findiTunesMusicFolder = &CopyCommand::currentMusicFolder;
  hooks.setCopyButtonCaption = [this](const QString& caption) { button_.setText(caption); };
  hooks.showGridRow = [this](int row) {
    auto* view = page_.findChild<QAbstractItemView*>(QStringLiteral("GridView_songlist"));
    if (!view || !view->model()) return;
    const QModelIndex index = view->model()->index(row, 0);
    view->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->scrollTo(index);
  };
  hooks.clearSearch = [this] { page_.clearSearchText(); };
  hooks.resetBrowsing = [this] {
    page_.browser().selectLibrary();
    page_.browser().resetListsWhereNeeded();
  };
  hooks.setFreeSpaceText = std::move(setFreeSpaceText);
  hooks.showLogPage = std::move(showLogPage);
  run_ = std::make_unique<CopyRun>(app.state, app.catalogue, app.log, prompter, page.runView(), page.songGrid(),
                                   page.statusTotals(), page.displayState(), *naming_, std::move(hooks));
  connect(&button_, &QPushButton::clicked, this, &CopyCommand::Button_StartCopyClick);
}

CopyCommand::~CopyCommand() = default;

QString CopyCommand::currentMusicFolder() { return FindiTunesMusicFolder(GetMyMusicFolder()); }

void CopyCommand::Button_StartCopyClick() {
  // The run lets window messages through between songs, so this click may arrive inside it.
  if (running_) {
    app_.state.CopyCancelRequested = true;
    return;
  }
  running_ = true;
  const auto done = qScopeGuard([this] { running_ = false; });
  run_->RunCopy();
}
