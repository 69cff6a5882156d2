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
constexpr int kSplitterWidth = 7;
constexpr int kSourcePanelWidth = 160;
// The browse lists and the song grid share the height one to two.
constexpr int kBrowseGroupShare = 1;
constexpr int kSongPanelShare = 2;
constexpr int kSplitUnit = 1000;
constexpr int kLeastSongPanelHeight = 80;
constexpr int kRememberDelayMs = 400;
// Where the settings file keeps the height of the browse lists.
const QString kSettingsSection = QStringLiteral("Config");
constexpr QLatin1StringView kBrowseListsHeightKey("BrowseListsHeight");
constexpr int kActionButtonHeight = 38;
constexpr const char* kPleaseWaitPicture = ":/images/please-wait-ipod.png";

constexpr std::array<SearchSwitch, 6> kSwitches = {SearchSwitch::Songname, SearchSwitch::Artist, SearchSwitch::Album,
                                                   SearchSwitch::Composer, SearchSwitch::Genre,  SearchSwitch::Comment};

struct SwitchControl {
  const char* name;
  Msg caption;
};

SwitchControl switchControl(SearchSwitch which) {
  switch (which) {
    case SearchSwitch::Songname:
      return {"CheckBox_SearchSongname", Msg::SearchSongname};
    case SearchSwitch::Artist:
      return {"CheckBox_SearchArtist", Msg::SearchArtist};
    case SearchSwitch::Album:
      return {"CheckBox_SearchAlbum", Msg::SearchAlbum};
    case SearchSwitch::Composer:
      return {"CheckBox_SearchComposer", Msg::SearchComposer};
    case SearchSwitch::Genre:
      return {"CheckBox_SearchGenre", Msg::SearchGenre};
    case SearchSwitch::Comment:
      return {"CheckBox_SearchComment", Msg::SearchComment};
  }
  return {"CheckBox_SearchSongname", Msg::SearchSongname};
}

// A menu caption shows "&" as a shortcut mark unless it is doubled.
QString menuText(QString text) { return text.replace(QLatin1Char('&'), QLatin1String("&&")); }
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

// Building -------------------------------------------------------------------------------------------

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

void ManualPage::buildActionPanel() {
  ElPopupButton_Scanipod = new QToolButton;
  ElPopupButton_Scanipod->setObjectName(QStringLiteral("ElPopupButton_Scanipod"));
  ElPopupButton_Scanipod->setToolButtonStyle(Qt::ToolButtonTextOnly);
  ElPopupButton_Scanipod->setMinimumHeight(kActionButtonHeight);
  ElPopupButton_Scanipod->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
  connect(ElPopupButton_Scanipod, &QToolButton::clicked, this, &ManualPage::ElPopupButton_ScanipodClick);

  ElPopupButton_CheckMissingSongs = new QPushButton;
  ElPopupButton_CheckMissingSongs->setObjectName(QStringLiteral("ElPopupButton_CheckMissingSongs"));
  ElPopupButton_CheckMissingSongs->setMinimumHeight(kActionButtonHeight);
  Button_StartCopy = new QPushButton;
  Button_StartCopy->setObjectName(QStringLiteral("Button_StartCopy"));
  Button_StartCopy->setMinimumHeight(kActionButtonHeight);
  // The comparison with the library lives above this page; until the window gives its action the
  // button keeps its place but stays disabled, so that no click seems to do nothing.
  commandsToCome_ = {ElPopupButton_CheckMissingSongs};
  for (QPushButton* button : commandsToCome_) button->setEnabled(false);

  Button_Delete_Searchtext = new QPushButton;
  Button_Delete_Searchtext->setObjectName(QStringLiteral("Button_Delete_Searchtext"));
  Button_Delete_Searchtext->setFocusPolicy(Qt::NoFocus);
  Button_Delete_Searchtext->setFixedWidth(Button_Delete_Searchtext->fontMetrics().height() + 12);
  Edit_Search = new QLineEdit;
  Edit_Search->setObjectName(QStringLiteral("Edit_Search"));
  Edit_Search->setMinimumWidth(160);
  Label_Search_In = new QLabel;
  Label_Search_In->setObjectName(QStringLiteral("Label_Search_In"));
  for (SearchSwitch which : kSwitches) {
    auto* box = new QCheckBox;
    box->setObjectName(QLatin1String(switchControl(which).name));
    searchSwitches_[size_t(which)] = box;
  }

  auto* search = new QGridLayout;
  search->setContentsMargins(0, 0, 0, 0);
  search->setHorizontalSpacing(8);
  search->setVerticalSpacing(2);
  search->addWidget(Button_Delete_Searchtext, 0, 0);
  search->addWidget(Edit_Search, 0, 1, 1, 3);
  search->addWidget(Label_Search_In, 1, 0, 2, 1, Qt::AlignTop);
  for (SearchSwitch which : kSwitches) {
    const int k = int(which);
    search->addWidget(searchSwitches_[size_t(which)], 1 + k / 3, 1 + k % 3);
  }

  auto* panel = new QWidget;
  panel->setObjectName(QStringLiteral("Panel_Actions"));
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(4, 4, 4, 4);
  row->addWidget(ElPopupButton_Scanipod);
  row->addWidget(ElPopupButton_CheckMissingSongs);
  row->addWidget(Button_StartCopy);
  row->addStretch(1);
  row->addLayout(search);

  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(2);
  page->addWidget(panel);

  iPodLists_[size_t(iPodListOpener::Scan)].button = ElPopupButton_Scanipod;
  for (iPodListOpener opener : {iPodListOpener::Scan, iPodListOpener::Install}) {
    auto* menu = new QMenu(this);
    menu->setObjectName(opener == iPodListOpener::Scan ? QStringLiteral("ElPopupMenu_iPodList_Scan")
                                                       : QStringLiteral("ElPopupMenu_iPodList_Install"));
    connect(menu, &QMenu::aboutToShow, this, [this, opener] { scan_->iPodListOpened(opener); });
    iPodLists_[size_t(opener)].menu = menu;
  }
  Action_OpeniPodFolder = new QAction(this);
  Action_OpeniPodFolder->setObjectName(QStringLiteral("Action_OpeniPodFolder"));
  connect(Action_OpeniPodFolder, &QAction::triggered, this, &ManualPage::ElPopupMenu_OpeniPodFolderClick);
}

QWidget* ManualPage::captionedPanel(const char* name, QLabel*& caption, QWidget* content) {
  auto* panel = new QWidget;
  panel->setObjectName(QLatin1String(name));
  caption = new QLabel;
  caption->setObjectName(QLatin1String(name) + QStringLiteral("_Caption"));
  QFont bold = caption->font();
  bold.setBold(true);
  caption->setFont(bold);
  caption->setAutoFillBackground(true);
  caption->setBackgroundRole(QPalette::Mid);
  caption->setForegroundRole(QPalette::Light);
  caption->setContentsMargins(2, 3, 2, 3);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(caption);
  layout->addWidget(content, 1);
  return panel;
}

void ManualPage::buildLists() {
  const auto makeList = [this](const char* name, QAbstractItemModel& model, BrowseList list) {
    auto* view = new BrowseListView;
    view->setObjectName(QLatin1String(name));
    view->setModel(&model);
    connect(view, &BrowseListView::rowPressed, this, [this, list](int row, bool inCheckColumn) {
      browser_->GridView_BrowseListboxesMouseDown(list, row, inCheckColumn);
    });
    return view;
  };
  GridView_source = makeList("GridView_source", browser_->sourceList(), BrowseList::Source);
  GridView_source->setCheckColumn(SourceListModel::col_chk_copy);
  GridView_source->horizontalHeader()->resizeSection(SourceListModel::col_chk_copy, SourceListModel::kCheckColumnWidth);
  GridView_genre = makeList("GridView_genre", browser_->genreList(), BrowseList::Genre);
  GridView_artist = makeList("GridView_artist", browser_->artistList(), BrowseList::Artist);
  GridView_album = makeList("GridView_album", browser_->albumList(), BrowseList::Album);
  connect(&browser_->sourceList(), &SourceListModel::selectedRowChanged, GridView_source,
          &BrowseListView::showSelectedRow);
  connect(&browser_->genreList(), &BrowseListModel::selectedRowChanged, GridView_genre,
          &BrowseListView::showSelectedRow);
  connect(&browser_->artistList(), &BrowseListModel::selectedRowChanged, GridView_artist,
          &BrowseListView::showSelectedRow);
  connect(&browser_->albumList(), &BrowseListModel::selectedRowChanged, GridView_album,
          &BrowseListView::showSelectedRow);

  GridView_songlist = new SongGridView;
  GridView_songlist->setObjectName(QStringLiteral("GridView_songlist"));
  GridView_songlist->setSongGrid(grid_.get());
  GridView_songlist->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(GridView_songlist, &SongGridView::mouseDown, this, &ManualPage::GridView_songlistMouseDown);
  connect(GridView_songlist, &SongGridView::spacePressed, this, &ManualPage::GridView_songlistKeyDown);
  connect(GridView_songlist, &QWidget::customContextMenuRequested, this, &ManualPage::showSongGridMenu);

  Panel_Songs = new QWidget;
  Panel_Songs->setObjectName(QStringLiteral("Panel_Songs"));
  auto* songs = new QVBoxLayout(Panel_Songs);
  songs->setContentsMargins(0, 0, 0, 0);
  songs->addWidget(GridView_songlist);
  Frame_Big_iPod_BMP_PleaseWait = new QLabel(Panel_Songs);
  Frame_Big_iPod_BMP_PleaseWait->setObjectName(QStringLiteral("Frame_Big_iPod_BMP_PleaseWait"));
  const QPixmap picture(QString::fromLatin1(kPleaseWaitPicture));
  Frame_Big_iPod_BMP_PleaseWait->setPixmap(picture);
  Frame_Big_iPod_BMP_PleaseWait->setFixedSize(picture.size());
  Frame_Big_iPod_BMP_PleaseWait->hide();
  Panel_Songs->installEventFilter(this);

  auto* browseGroup = new QWidget;
  browseGroup->setObjectName(QStringLiteral("Panel_BrowseGroup"));
  auto* browse = new QHBoxLayout(browseGroup);
  browse->setContentsMargins(0, 0, 0, 0);
  browse->setSpacing(3);
  browse->addWidget(captionedPanel("Panel_Genre", Label_GenreCaption, GridView_genre));
  browse->addWidget(captionedPanel("Panel_Artist", Label_ArtistCaption, GridView_artist));
  browse->addWidget(captionedPanel("Panel_Album", Label_AlbumCaption, GridView_album));

  auto* right = new QSplitter(Qt::Vertical);
  ElSplitter_Browse = right;
  Panel_BrowseGroup = browseGroup;
  right->setObjectName(QStringLiteral("ElSplitter_Browse"));
  right->setHandleWidth(kSplitterWidth);
  right->setChildrenCollapsible(false);
  right->addWidget(browseGroup);
  right->addWidget(Panel_Songs);
  // The lists get a share of every extra pixel of height, so a larger window shows more of them
  // and not only more songs.
  right->setStretchFactor(0, kBrowseGroupShare);
  right->setStretchFactor(1, kSongPanelShare);
  right->setSizes({kBrowseGroupShare * kSplitUnit, kSongPanelShare * kSplitUnit});
  // The height the user gave the lists comes back at the next start; it is written once a drag
  // has come to rest, not at every step of it.
  rememberedBrowseHeight_ = rememberedBrowseListsHeight();
  right->installEventFilter(this);
  rememberBrowseHeight_.setSingleShot(true);
  rememberBrowseHeight_.setInterval(kRememberDelayMs);
  connect(right, &QSplitter::splitterMoved, this, [this] { rememberBrowseHeight_.start(); });
  connect(&rememberBrowseHeight_, &QTimer::timeout, this, &ManualPage::writeBrowseListsHeight);

  auto* main = new QSplitter(Qt::Horizontal);
  main->setObjectName(QStringLiteral("ElSplitter_Source"));
  main->setHandleWidth(kSplitterWidth);
  main->setChildrenCollapsible(false);
  main->addWidget(captionedPanel("Panel_Source", Label_SourceCaption, GridView_source));
  main->addWidget(right);
  main->setStretchFactor(0, 0);
  main->setStretchFactor(1, 1);
  main->setSizes({kSourcePanelWidth, 1000});

  static_cast<QVBoxLayout*>(layout())->addWidget(main, 1);
}

void ManualPage::buildSongGridMenu() {
  ElPopupMenu_songlist = new QMenu(this);
  ElPopupMenu_songlist->setObjectName(QStringLiteral("ElPopupMenu_songlist"));
  std::array<QMenu*, SongGridMenu::kItemCount> submenus{};
  for (const GridMenuEntry& e : SongGridMenu::entries()) {
    QAction* action = nullptr;
    if (SongGridMenu::isSubmenu(e.item)) {
      QMenu* submenu = ElPopupMenu_songlist->addMenu(QString());
      submenu->setObjectName(QString(e.name));
      submenus[size_t(e.item)] = submenu;
      action = submenu->menuAction();
    } else {
      action = submenus[size_t(e.root)]->addAction(QString());
      const GridMenuItem item = e.item;
      connect(action, &QAction::triggered, this, [this, item] { checkMarks_->menuCommand(item); });
    }
    action->setObjectName(QString(e.name));
    action->setVisible(false);
    gridMenuActions_[size_t(e.item)] = action;
  }
  connect(ElPopupMenu_songlist, &QMenu::aboutToHide, this, &ManualPage::ElPopupMenu_songlistEndPopup);
}

void ManualPage::clearSearchText() { search_->Button_Delete_SearchtextClick(); }

void ManualPage::connectSearch() {
  connect(Edit_Search, &QLineEdit::textChanged, search_.get(), &Search::Edit_SearchChange);
  connect(search_.get(), &Search::textChanged, this, [this](const QString& text) {
    if (Edit_Search->text() != text) Edit_Search->setText(text);
  });
  connect(Button_Delete_Searchtext, &QPushButton::clicked, this, [this] {
    search_->Button_Delete_SearchtextClick();
    Edit_Search->setFocus(Qt::OtherFocusReason);
  });
  for (SearchSwitch which : kSwitches) {
    connect(searchSwitches_[size_t(which)], &QCheckBox::clicked, this,
            [this, which](bool on) { search_->switchClicked(which, on); });
  }
}

void ManualPage::SetWindowTexts() {
  const Catalogue& c = app_.catalogue;
  ElPopupButton_Scanipod->setText(c.text(Msg::ButtonScaniPod));
  ElPopupButton_Scanipod->setToolTip(c.text(Msg::HintScaniPod));
  Action_OpeniPodFolder->setText(menuText(c.text(Msg::MenuOpeniPodFolder)));
  ElPopupButton_CheckMissingSongs->setText(c.text(Msg::ButtonCheckMissingSongs));
  ElPopupButton_CheckMissingSongs->setToolTip(c.text(Msg::HintCheckMissingSongs));
  Button_StartCopy->setText(c.text(Msg::ButtonCopy));
  Button_StartCopy->setToolTip(c.text(Msg::HintCopy));
  Button_Delete_Searchtext->setText(c.text(Msg::SearchClearButton));
  Label_Search_In->setText(c.text(Msg::SearchIn));
  for (SearchSwitch which : kSwitches) searchSwitches_[size_t(which)]->setText(c.text(switchControl(which).caption));
  Label_SourceCaption->setText(c.text(Msg::BrowseSourceCaption));
  Label_GenreCaption->setText(c.text(Msg::BrowseGenreCaption));
  Label_ArtistCaption->setText(c.text(Msg::BrowseArtistCaption));
  Label_AlbumCaption->setText(c.text(Msg::BrowseAlbumCaption));
  showGridMenuItems();
}

void ManualPage::setSearchSwitchesFromSettings() {
  for (SearchSwitch which : kSwitches) searchSwitches_[size_t(which)]->setChecked(search_->switchState(which));
}

void ManualPage::repaintSongGrid() { GridView_songlist->viewport()->update(); }

// Scan -----------------------------------------------------------------------------------------------

void ManualPage::ElPopupButton_ScanipodClick() {
  scan_->ScanCommand();
  refreshiPodListMenus();
}

void ManualPage::ElPopupMenu_OpeniPodFolderClick() {
  // The browser starts beside the folder opened last, where its neighbours (other copies) are.
  const QString opened = scan_->openedFolder();
  const QString start = opened.isEmpty() ? QDir::homePath() : QFileInfo(opened).path();
  const QString folder = QFileDialog::getExistingDirectory(this, app_.catalogue.text(Msg::OpeniPodFolderTitle), start);
  if (folder.isEmpty()) return;
  scan_->openFolder(folder);
  refreshiPodListMenus();
}

void ManualPage::setScanEnabled(bool enabled) { ElPopupButton_Scanipod->setEnabled(enabled); }

void ManualPage::pumpMessages() { QCoreApplication::processEvents(); }

void ManualPage::setOpensiPodList(iPodListOpener button, bool opens) {
  iPodLists_[size_t(button)].opens = opens;
  refreshiPodListMenus();
}

void ManualPage::dropDowniPodList(iPodListOpener button) {
  refreshiPodListMenus();
  const iPodListButton& list = iPodLists_[size_t(button)];
  if (!list.button || !list.menu || scan_->iPodList().isEmpty()) return;
  list.menu->popup(list.button->mapToGlobal(QPoint(0, list.button->height())));
}

void ManualPage::refreshiPodListMenus() {
  const QList<iPodListEntry>& found = scan_->iPodList();
  for (iPodListButton& list : iPodLists_) {
    if (!list.menu) continue;
    // An entry may be the one whose choice is running; it goes once that has returned.
    for (QAction* old : list.menu->actions()) {
      list.menu->removeAction(old);
      if (old != Action_OpeniPodFolder) old->deleteLater();
    }
    const bool offered = list.opens && !found.isEmpty();
    const bool scanList = &list == &iPodLists_[size_t(iPodListOpener::Scan)];
    // The Scan button lists the iPods only while it offers the choice among several; opening a
    // folder is offered with or without an iPod.
    if (offered || !scanList) {
      for (qsizetype i = 0; i < found.size(); ++i) {
        QAction* entry = list.menu->addAction(menuText(found.at(i).caption));
        connect(entry, &QAction::triggered, this, [this, i] { scan_->iPodListEntryChosen(i); });
      }
    }
    if (scanList) {
      if (offered) list.menu->addSeparator();
      list.menu->addAction(Action_OpeniPodFolder);
    }
    // The install button offers no list without iPods: it shows no arrow at all then.
    if (list.button) {
      const bool hasMenu = offered || scanList;
      list.button->setMenu(hasMenu ? list.menu : nullptr);
      list.button->setPopupMode(hasMenu ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
    }
  }
}

void ManualPage::loadSelectediPod() {
  display_.SetDisplayState(DisplayState::Busy);
  loader_->loadiPodLibrary();
  display_.SetDisplayState(DisplayState::Ready);
  // Another iPod's songs start at their first row, not where the last one's list was left.
  GridView_songlist->clearSelection();
  GridView_songlist->scrollToTop();
}

void ManualPage::ShowCheckHint() {
  // A window closed during the load wants no more questions.
  if (runView_->quitRequested()) return;
  checkMarks_->ShowCheckHint();
}

// Install on iPod -----------------------------------------------------------------------------------

// The hourglass and the please-wait picture while the program's files go to the iPod.
class ManualPage::PageInstallView : public InstallView {
 public:
  explicit PageInstallView(ManualPage& page) : page_(page) {}
  void showInstalling(bool installing) override {
    QLabel* picture = page_.Frame_Big_iPod_BMP_PleaseWait;
    if (installing) {
      QGuiApplication::setOverrideCursor(Qt::WaitCursor);
      wasShowingPicture_ = picture->isVisible();
      picture->show();
      page_.centrePleaseWaitPicture();
      picture->repaint();
    } else {
      picture->setVisible(wasShowingPicture_);
      QGuiApplication::restoreOverrideCursor();
    }
  }
  void showNormalCursor(bool normal) override {
    if (normal)
      QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    else
      QGuiApplication::restoreOverrideCursor();
  }
  void pumpMessages() override { QCoreApplication::processEvents(); }
  void Wait(int milliseconds) override {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
  }

 private:
  ManualPage& page_;
  bool wasShowingPicture_ = false;
};

void ManualPage::setInstallButton(QToolButton* button) {
  iPodLists_[size_t(iPodListOpener::Install)].button = button;
  refreshiPodListMenus();
}

void ManualPage::ElPopupButton_InstallOniPodClick() {
  scan_->InstallCommand();
  refreshiPodListMenus();
}

void ManualPage::Install() {
  PageInstallView view(*this);
  iPodInstaller(app_.state, app_.catalogue, prompter_, app_.info, QCoreApplication::applicationFilePath(), view)
      .Install();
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
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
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
