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
#include "itunes/libraryimport.h"
#include "itunes/locallibrary.h"
#include "platform/linuxvolumelister.h"

namespace {
#ifdef Q_OS_WIN
constexpr PathFlavour kPathFlavour = PathFlavour::Windows;
#else
constexpr PathFlavour kPathFlavour = PathFlavour::Posix;
#endif
}  // namespace

CopyCommand::CopyCommand(AppContext& app, Prompter& prompter, ManualPage& page,
                         std::function<void(const QString&)> setFreeSpaceText, std::function<void()> showLogPage,
                         QWidget* dialogParent, LibraryConnection* library, const VolumeLister* volumes)
    : QObject(&page),
      app_(app),
      page_(page),
      button_(page.copyButton()),
      dialog_(new TargetFolderDialog(app.catalogue, dialogParent)) {
  dialog_->setObjectName(QStringLiteral("TargetFolderDialog"));
  naming_ = std::make_unique<NamingScheme>(app.catalogue, app.log, app.settings.values(), app.state.iPodSongs,
                                           kPathFlavour, &page.songGrid());
  CopyRunHooks hooks;
  hooks.chooseTargetFolder = [this]() -> std::optional<QString> {
    const QString musicFolder = currentMusicFolder();
    const std::optional<QString> chosen = dialog_->ask(musicFolder, app_.settings.values().DestDir);
    if (chosen && *chosen == musicFolder) createLocalLibrary();
    return chosen;
  };
  hooks.findiTunesMusicFolder = [this] { return currentMusicFolder(); };
  hooks.libraryFolder = [] { return localLibraryFolder(GetMyMusicFolder()); };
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
  if (library) {
    if (!volumes) {
      systemVolumes_ = std::make_unique<LinuxVolumeLister>();
      volumes = systemVolumes_.get();
    }
    ImportHooks importHooks;
    importHooks.setCopyButtonCaption = hooks.setCopyButtonCaption;
    importHooks.bringToFront = [dialogParent] {
      if (!dialogParent) return;
      QWidget* window = dialogParent->window();
      if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
      window->raise();
      window->activateWindow();
    };
    import_ = std::make_unique<LibraryImport>(app.state, app.catalogue, app.log, prompter, page.runView(), *library,
                                              app.settings.values(), *volumes, app.info.playlistNameStem,
                                              std::move(importHooks));
  }
  run_ = std::make_unique<CopyRun>(app.state, app.catalogue, app.log, prompter, page.runView(), page.songGrid(),
                                   page.statusTotals(), page.displayState(), *naming_, std::move(hooks), import_.get());
  connect(&button_, &QPushButton::clicked, this, &CopyCommand::Button_StartCopyClick);
}

CopyCommand::~CopyCommand() = default;

QString CopyCommand::currentMusicFolder() const {
  const QString myMusic = GetMyMusicFolder();
  const QString found = FindiTunesMusicFolder(myMusic);
  if (!found.isEmpty() || app_.info.libraryBackend != LibraryBackend::LocalLibrary) return found;
  // The local library names its music folder once it exists; before its first import the folder
  // it will have is known all the same, and is offered from the start.
  const QString planned = localLibraryMediaFolder(myMusic);
  return planned.isEmpty() ? planned : planned + QLatin1Char('/');
}

void CopyCommand::createLocalLibrary() const {
  if (app_.info.libraryBackend != LibraryBackend::LocalLibrary) return;
  const QString myMusic = GetMyMusicFolder();
  if (!FindiTunesMusicFolder(myMusic).isEmpty()) return;
  try {
    // Opening creates its folders, store and description file, so the copies land in a library
    // that the next run (and other players) find, whether or not they are imported now.
    LocalLibrary library(myMusic);
  } catch (const LibraryError&) {
    // The copy itself still goes ahead; the import reports a library it cannot open.
  }
}

void CopyCommand::Button_StartCopyClick() {
  // The caption tells what a click means; the runs let window messages through between items, so
  // the cancel clicks arrive inside them.
  const QString caption = button_.text();
  const auto is = [&](Msg text) { return caption.compare(app_.catalogue.text(text), Qt::CaseInsensitive) == 0; };
  if (is(Msg::ButtonCancelCopy)) {
    app_.state.CopyCancelRequested = true;
    page_.runView().pumpMessages();
  } else if (is(Msg::ButtonCancelImport)) {
    app_.state.ImportCancelRequested = true;
    page_.runView().pumpMessages();
  } else if (is(Msg::ButtonCopy) && !running_) {
    // A run that has already given the button back its caption is not started a second time.
    app_.state.AutoSyncActive = false;
    running_ = true;
    const auto done = qScopeGuard([this] { running_ = false; });
    run_->RunCopy();
  }
}
