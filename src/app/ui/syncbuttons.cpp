/*
 * Builds the sync machinery behind the sync button and wires it to the manual page. A naming
 * scheme, a copy run, a library import, a library snapshot and an iPod library loader share the
 * app state, catalogue, log, prompter and the manual page's run view. An AutoSync object is given
 * all of them by reference. These parts are owned here through unique_ptr members. The button's
 * current caption decides what a click does: start a sync, or set one of the two cancel flags in
 * the app state.
 */
#include "app/ui/syncbuttons.h"

#include <QAbstractItemView>
#include <QPushButton>
#include <QScopeGuard>

#include "app/ui/autosyncpage.h"
#include "browser/songgridmodel.h"
#include "browser/ui/manualpage.h"
#include "browser/ui/windowrunview.h"
#include "copy/copyrun.h"
#include "copy/musicfolder.h"
#include "copy/namingscheme.h"
#include "core/appcontext.h"
#include "ipod/ipodscan.h"
#include "ipod/itunesdbloader.h"
#include "itunes/libraryconnection.h"
#include "itunes/libraryimport.h"
#include "itunes/librarysnapshot.h"
#include "itunes/locallibrary.h"
#include "platform/linuxvolumelister.h"
#include "sync/autosync.h"

namespace {
#ifdef Q_OS_WIN
// The path form the naming scheme builds is chosen by the platform at compile time.
constexpr PathFlavour kPathFlavour = PathFlavour::Windows;
#else
constexpr PathFlavour kPathFlavour = PathFlavour::Posix;
#endif
}  // namespace

SyncButtons::SyncButtons(AppContext& app, Prompter& prompter, ManualPage& manualPage, AutoSyncPage& syncPage,
                         LibraryConnection& library, const VolumeLister* volumes, std::function<void()> bringToFront,
                         std::function<void(const QString&)> setFreeSpaceText, QObject* parent)
    : QObject(parent), app_(app), manualPage_(manualPage), syncPage_(syncPage) {
  // Without a lister passed in, a LinuxVolumeLister owned by this object is used. The volumeLabel
  // lambda given to AutoSync captures the pointer, so whichever lister is used must outlive sync_.
  if (!volumes) {
    systemVolumes_ = std::make_unique<LinuxVolumeLister>();
    volumes = systemVolumes_.get();
  }
  QPushButton* button = syncPage.syncButton();
  // One caption setter is shared by the copy run, the import and AutoSync. The text they set is
  // the text ElPopupButton_AutoSyncClick compares later.
  auto setCaption = [button](const QString& caption) { button->setText(caption); };
  WindowRunView& view = manualPage.runView();
  SongGridModel& grid = manualPage.songGrid();

  // naming_ is built before copy_, which holds it by reference.
  naming_ = std::make_unique<NamingScheme>(app.catalogue, app.log, app.settings.values(), app.state.iPodSongs,
                                           kPathFlavour, &grid);
  CopyRunHooks copyHooks;
  copyHooks.findiTunesMusicFolder = [] { return FindiTunesMusicFolder(GetMyMusicFolder()); };
  copyHooks.libraryFolder = [] { return localLibraryFolder(GetMyMusicFolder()); };
  copyHooks.setSyncButtonCaption = setCaption;
  // The grid view is looked up by object name each time. If there is no such view or it has no
  // model, the request is ignored; otherwise column 0 of the row is scrolled into view.
  copyHooks.showGridRow = [&manualPage](int row) {
    auto* gridView = manualPage.findChild<QAbstractItemView*>(QStringLiteral("GridView_songlist"));
    if (!gridView || !gridView->model()) return;
    gridView->scrollTo(gridView->model()->index(row, 0));
  };
  copyHooks.setFreeSpaceText = std::move(setFreeSpaceText);
  copy_ = std::make_unique<CopyRun>(app.state, app.catalogue, app.log, prompter, view, grid, manualPage.statusTotals(),
                                    manualPage.displayState(), *naming_, copyHooks);
  ImportHooks importHooks;
  importHooks.setSyncButtonCaption = setCaption;
  importHooks.bringToFront = std::move(bringToFront);
  import_ =
      std::make_unique<LibraryImport>(app.state, app.catalogue, app.log, prompter, view, library, app.settings.values(),
                                      *volumes, app.info.playlistNameStem, std::move(importHooks));
  snapshot_ = std::make_unique<LibrarySnapshot>(app.state, app.catalogue, app.log, prompter, view, library, grid);
  loader_ = std::make_unique<iPodLibraryLoader>(app.state, app.catalogue, app.log, prompter, view);
  // A folder the user opened wins over a connected iPod until a scan selects one.
  auto iPodForSync = [&manualPage] { return manualPage.scan().iPodForSync(); };
  sync_ = std::make_unique<AutoSync>(
      AutoSyncParts{.state = app.state,
                    .catalogue = app.catalogue,
                    .log = app.log,
                    .prompter = prompter,
                    .view = view,
                    .totals = manualPage.statusTotals(),
                    .display = manualPage.displayState(),
                    .loader = *loader_,
                    .connection = library,
                    .snapshot = *snapshot_,
                    .copy = *copy_,
                    .import = *import_,
                    .firstiPod = iPodForSync,
                    .volumeLabel = [volumes](const QString& root) { return volumes->volumeLabel(root); },
                    .setSyncButtonCaption = setCaption});

  connect(button, &QPushButton::clicked, this, &SyncButtons::ElPopupButton_AutoSyncClick);
  // The manual page's check-missing-songs action also goes through AutoSync.
  manualPage.setCheckMissingSongsAction([this] { ElPopupButton_ManuSyncClick(); });
}

bool SyncButtons::running() const { return sync_->running(); }

// The destructor is defined here, where the types held by the unique_ptr members are complete.
SyncButtons::~SyncButtons() = default;

void SyncButtons::ElPopupButton_AutoSyncClick() {
  const Catalogue& c = app_.catalogue;
  const QString caption = syncPage_.syncButton()->text();
  // The comparison ignores case, and a caption that matches none of the three texts makes the
  // click do nothing.
  auto is = [&caption, &c](Msg id) { return caption.compare(c.text(id), Qt::CaseInsensitive) == 0; };
  if (is(Msg::StartSynchronization)) {
    // The run lets window messages through, so this click can come again inside it; AutoSync
    // refuses that second start.
    if (sync_->running()) return;
    // The manual page stays disabled for the whole run. The scope guard enables it again when
    // RunAutoSync returns or throws.
    manualPage_.setEnabled(false);
    const auto enable = qScopeGuard([this] { manualPage_.setEnabled(true); });
    sync_->RunAutoSync();
  } else if (is(Msg::ButtonSyncCancelCopy)) {
    // The flag is set first, and then pumpMessages is called on the run view.
    app_.state.CopyCancelRequested = true;
    manualPage_.runView().pumpMessages();
  } else if (is(Msg::ButtonSyncCancelImport)) {
    // Same as for the copy: set the import flag, then call pumpMessages.
    app_.state.ImportCancelRequested = true;
    manualPage_.runView().pumpMessages();
  }
}

// The constructor also hands this to the manual page as its check-missing-songs action.
void SyncButtons::ElPopupButton_ManuSyncClick() { sync_->CheckMissingSongs(); }
