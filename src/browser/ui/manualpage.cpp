#include "browser/ui/manualpage.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "browser/browser.h"
#include "browser/checkmarks.h"
#include "browser/songgridmodel.h"
#include "browser/statustotals.h"
#include "browser/ui/browselistview.h"
#include "browser/ui/songgridview.h"
#include "browser/ui/windowrunview.h"
#include "core/appcontext.h"
#include "core/inifile.h"
#include "core/settings.h"
#include "ipod/installonipod.h"
#include "ipod/itunesdbloader.h"
#include "platform/linuxvolumelister.h"

namespace {
constexpr int kLeastSongPanelHeight = 80;
// Where the settings file keeps the height of the browse lists.
const QString kSettingsSection = QStringLiteral("Config");
constexpr QLatin1StringView kBrowseListsHeightKey("BrowseListsHeight");
}  // namespace

// The load's hooks for the lists go to the page's browser and grid.
class ManualPage::LibraryRunView : public WindowRunView {
 public:
  LibraryRunView(ManualPage& page, QProgressBar& progressBar, std::function<void(const QString&)> showStatusText)
      : WindowRunView(progressBar, std::move(showStatusText)), page_(page) {}

  void clearLists() override {
    page_.browser_->clearLists();
    page_.search_->libraryCleared();
  }
  void showSongGrid() override { page_.GridView_songlist->show(); }
  void libraryLoaded() override { page_.browser_->libraryLoaded(); }

 private:
  ManualPage& page_;
};

ManualPage::ManualPage(AppContext& app, Prompter& prompter, const VolumeLister* volumes, QProgressBar& progressBar,
                       std::function<void(const QString&)> showStatusText, QWidget* parent)
    : QWidget(parent), app_(app), prompter_(prompter), progressBar_(progressBar), menu_(app.catalogue) {
  if (!volumes) {
    systemVolumes_ = std::make_unique<LinuxVolumeLister>();
    volumes = systemVolumes_.get();
  }
  buildCore(prompter, *volumes, progressBar, std::move(showStatusText));
  buildActionPanel();
  buildLists();
  buildSongGridMenu();
  connectSearch();
  refreshiPodListMenus();
}

ManualPage::~ManualPage() {
  // A drag that ended just before the window closed is still remembered.
  if (rememberBrowseHeight_.isActive()) writeBrowseListsHeight();
  // The views go before the models and the browser they show.
  delete GridView_songlist;
  delete GridView_source;
  delete GridView_genre;
  delete GridView_artist;
  delete GridView_album;
}

WindowRunView& ManualPage::runView() { return *runView_; }

void ManualPage::setCheckMissingSongsAction(std::function<void()> action) {
  commandsToCome_.removeAll(ElPopupButton_CheckMissingSongs);
  ElPopupButton_CheckMissingSongs->setEnabled(displayStateEffects(display_.state()).scanEnabled);
  connect(ElPopupButton_CheckMissingSongs, &QPushButton::clicked, this, std::move(action));
}

void ManualPage::buildCore(Prompter& prompter, const VolumeLister& volumes, QProgressBar& progressBar,
                           std::function<void(const QString&)> showStatusText) {
  runView_ = std::make_unique<LibraryRunView>(*this, progressBar, std::move(showStatusText));
  grid_ = std::make_unique<SongGridModel>(app_.state.iPodSongs, app_.catalogue);
  totals_ = std::make_unique<StatusTotals>(*grid_, app_.catalogue, *runView_);
  checkMarks_ = std::make_unique<CheckMarks>(*grid_, app_.state.iPodPlaylists, menu_, *totals_, app_.catalogue,
                                             prompter, app_.settings);
  browser_ =
      std::make_unique<Browser>(app_.state.iPodSongs, app_.state.iPodPlaylists, *grid_, *totals_, app_.catalogue);
  search_ = std::make_unique<Search>(*browser_, *grid_, *totals_, app_.settings);
  loader_ = std::make_unique<iPodLibraryLoader>(app_.state, app_.catalogue, app_.log, prompter, *runView_);
  iPodScanView& scanView = *this;
  scan_ = std::make_unique<iPodScan>(app_.state, app_.catalogue, prompter, volumes, app_.info.programFolder, scanView);

  // The check marks invert the playlist's mark before the browser updates the totals.
  connect(browser_.get(), &Browser::playlistCheckClicked, checkMarks_.get(), &CheckMarks::CheckPlaylist,
          Qt::DirectConnection);
  connect(checkMarks_.get(), &CheckMarks::playlistMarksChanged, &browser_->sourceList(),
          &SourceListModel::playlistMarksChanged);
  connect(&display_, &DisplayStateControl::displayStateChanged, this, &ManualPage::applyDisplayState);
}

// Song grid ------------------------------------------------------------------------------------------

void ManualPage::GridView_songlistMouseDown(Qt::MouseButton button, int row, int column) {
  if (button == Qt::RightButton) {
    menu_.openOn(*grid_, row);
    showGridMenuItems();
    return;
  }
  if (button == Qt::LeftButton && row >= 0 && column == SongGridModel::col_chk_copy) checkMarks_->invertRowMark(row);
}

void ManualPage::GridView_songlistKeyDown() { checkMarks_->invertRowMark(GridView_songlist->selectedRow()); }

void ManualPage::showSongGridMenu(const QPoint& viewportPos) {
  // Only a right click on a row fills the menu; from anywhere else it has nothing to offer.
  if (!menu_.isVisible(GridMenuItem::checkroot)) return;
  ElPopupMenu_songlist->popup(GridView_songlist->viewport()->mapToGlobal(viewportPos));
}

void ManualPage::ElPopupMenu_songlistEndPopup() {
  menu_.EndPopup();
  showGridMenuItems();
}

void ManualPage::showGridMenuItems() {
  for (const GridMenuEntry& e : SongGridMenu::entries()) {
    QAction* action = gridMenuActions_[size_t(e.item)];
    action->setText(menu_.caption(e.item));
    // Hidden items are not enabled either, but an item must stay enabled while its own click is
    // delivered, which happens after the menu has closed.
    action->setVisible(menu_.isVisible(e.item));
  }
}

// Display states -------------------------------------------------------------------------------------

QList<QWidget*> ManualPage::browserControls() const {
  QList<QWidget*> controls = {GridView_source, GridView_songlist, GridView_genre,  GridView_artist,
                              GridView_album,  Edit_Search,       Label_Search_In, Button_Delete_Searchtext};
  for (QCheckBox* box : searchSwitches_) controls.append(box);
  return controls;
}

void ManualPage::applyDisplayState(DisplayState state, const DisplayStateEffects& effects) {
  (void)state;
  ElPopupButton_Scanipod->setEnabled(effects.scanEnabled);
  if (effects.copyEnabled)
    Button_StartCopy->setEnabled(*effects.copyEnabled && !commandsToCome_.contains(Button_StartCopy));
  // The comparison starts a run of its own, so it is offered only where a scan is.
  ElPopupButton_CheckMissingSongs->setEnabled(effects.scanEnabled &&
                                              !commandsToCome_.contains(ElPopupButton_CheckMissingSongs));
  for (QWidget* control : browserControls()) control->setEnabled(effects.browserEnabled);
  if (effects.songGridVisible) GridView_songlist->setVisible(*effects.songGridVisible);
  Frame_Big_iPod_BMP_PleaseWait->setVisible(effects.pleaseWaitVisible);
  progressBar_.setVisible(effects.progressVisible);
  // Lay the window out at once, so the picture is centred in the panel's new size and the change
  // is painted before the run goes on.
  WindowRunView::settleLayouts();
  centrePleaseWaitPicture();
  QCoreApplication::processEvents();
}

void ManualPage::centrePleaseWaitPicture() {
  const QSize panel = Panel_Songs->size();
  const QSize picture = Frame_Big_iPod_BMP_PleaseWait->size();
  Frame_Big_iPod_BMP_PleaseWait->move(panel.width() / 2 - picture.width() / 2,
                                      panel.height() / 2 - picture.height() / 2);
  Frame_Big_iPod_BMP_PleaseWait->raise();
}

void ManualPage::writeBrowseListsHeight() {
  rememberBrowseHeight_.stop();
  app_.settings.writeInt(kBrowseListsHeightKey, Panel_BrowseGroup->height());
}

int ManualPage::rememberedBrowseListsHeight() const {
  const std::optional<IniFile> ini = IniFile::load(app_.settings.filePath());
  const std::optional<QString> value = ini ? ini->value(kSettingsSection, kBrowseListsHeightKey) : std::nullopt;
  bool ok = false;
  const int height = value ? value->toInt(&ok) : 0;
  return ok && height > 0 ? height : 0;
}

void ManualPage::restoreBrowseListsHeight() {
  const int total = ElSplitter_Browse->height() - ElSplitter_Browse->handleWidth();
  if (rememberedBrowseHeight_ <= 0 || total <= 0) return;
  // The song grid keeps room for a few rows whatever was remembered.
  const int least = Panel_BrowseGroup->minimumSizeHint().height();
  const int most = std::max(least, total - kLeastSongPanelHeight);
  const int height = std::clamp(rememberedBrowseHeight_, least, most);
  ElSplitter_Browse->setSizes({height, total - height});
  rememberedBrowseHeight_ = 0;
}

bool ManualPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Panel_Songs && event->type() == QEvent::Resize) centrePleaseWaitPicture();
  // The first real size of the splitter is where the remembered height can be placed.
  if (watched == ElSplitter_Browse && event->type() == QEvent::Resize) restoreBrowseListsHeight();
  return QWidget::eventFilter(watched, event);
}
