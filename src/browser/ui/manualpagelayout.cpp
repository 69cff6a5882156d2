// The manual page's widgets: built, laid out, wired to the browser, the search and the grid, and
// given their texts.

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

#include "browser/ui/menutext.h"

namespace {
// Handle width in pixels for both splitters.
constexpr int kSplitterWidth = 7;
constexpr int kSourcePanelWidth = 160;
// The browse lists and the song grid share the height one to two.
constexpr int kBrowseGroupShare = 1;
constexpr int kSongPanelShare = 2;
// Scale for the splitter's starting sizes: 1 × 1000 and 2 × 2000 are only weights, since QSplitter
// spreads its real height in proportion to the sizes it is given.
constexpr int kSplitUnit = 1000;
// The single-shot timer restarts at each splitter move, so the height is written 400 ms after the
// last move of a drag.
constexpr int kRememberDelayMs = 400;
constexpr int kActionButtonHeight = 38;
constexpr const char* kPleaseWaitPicture = ":/images/please-wait-ipod.png";

// The order in which the switches are created, connected, captioned and loaded; their place in the
// grid comes from their enum value, not from this order.
constexpr std::array<SearchSwitch, 6> kSwitches = {SearchSwitch::Songname, SearchSwitch::Artist, SearchSwitch::Album,
                                                   SearchSwitch::Composer, SearchSwitch::Genre,  SearchSwitch::Comment};

// Pairs a switch's object name with the catalogue message that captions it.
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
  // Reached only for a value outside the listed enumerators; that value gets the song-name
  // control's name and caption.
  return {"CheckBox_SearchSongname", Msg::SearchSongname};
}

}  // namespace

// Building -------------------------------------------------------------------------------------------

void ManualPage::buildActionPanel() {
  // Must run before buildLists: it creates the page's QVBoxLayout, which buildLists reaches
  // through layout() to add the splitters below this panel.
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
  // The button takes no focus on click, so typing focus stays where it was; the click handler also
  // puts it back into the edit.
  Button_Delete_Searchtext->setFocusPolicy(Qt::NoFocus);
  // Width follows the font: a 14-pixel line height gives a 26-pixel button.
  Button_Delete_Searchtext->setFixedWidth(Button_Delete_Searchtext->fontMetrics().height() + 12);
  Edit_Search = new QLineEdit;
  Edit_Search->setObjectName(QStringLiteral("Edit_Search"));
  Edit_Search->setMinimumWidth(160);
  Label_Search_In = new QLabel;
  Label_Search_In->setObjectName(QStringLiteral("Label_Search_In"));
  for (SearchSwitch which : kSwitches) {
    auto* box = new QCheckBox;
    box->setObjectName(QLatin1String(switchControl(which).name));
    // Indexed by the enum value, the same index connectSearch, SetWindowTexts and
    // setSearchSwitchesFromSettings use.
    searchSwitches_[size_t(which)] = box;
  }

  auto* search = new QGridLayout;
  search->setContentsMargins(0, 0, 0, 0);
  search->setHorizontalSpacing(8);
  search->setVerticalSpacing(2);
  search->addWidget(Button_Delete_Searchtext, 0, 0);
  // Row 0 holds the clear button and the edit, which spans the three switch columns; the label
  // spans rows 1 and 2 in column 0.
  search->addWidget(Edit_Search, 0, 1, 1, 3);
  search->addWidget(Label_Search_In, 1, 0, 2, 1, Qt::AlignTop);
  for (SearchSwitch which : kSwitches) {
    const int k = int(which);
    // A value k goes to row 1 + k / 3, column 1 + k % 3, so values 0 to 5 fill two rows of three;
    // k = 4 lands on row 2, column 2.
    search->addWidget(searchSwitches_[size_t(which)], 1 + k / 3, 1 + k % 3);
  }

  auto* panel = new QWidget;
  panel->setObjectName(QStringLiteral("Panel_Actions"));
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(4, 4, 4, 4);
  row->addWidget(ElPopupButton_Scanipod);
  row->addWidget(ElPopupButton_CheckMissingSongs);
  row->addWidget(Button_StartCopy);
  // The stretch pushes the search block to the right edge, with the three action buttons kept at
  // the left.
  row->addStretch(1);
  row->addLayout(search);

  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(2);
  page->addWidget(panel);

  // Only the Scan entry gets a button here; both entries get a menu below.
  iPodLists_[size_t(iPodListOpener::Scan)].button = ElPopupButton_Scanipod;
  for (iPodListOpener opener : {iPodListOpener::Scan, iPodListOpener::Install}) {
    auto* menu = new QMenu(this);
    menu->setObjectName(opener == iPodListOpener::Scan ? QStringLiteral("ElPopupMenu_iPodList_Scan")
                                                       : QStringLiteral("ElPopupMenu_iPodList_Install"));
    // Just before either menu shows, scan_ is told which of the two lists is opening; the opener
    // is captured by value per menu.
    connect(menu, &QMenu::aboutToShow, this, [this, opener] { scan_->iPodListOpened(opener); });
    iPodLists_[size_t(opener)].menu = menu;
  }
  // Owned by the page; it is created and connected here but not added to any menu in this code.
  Action_OpeniPodFolder = new QAction(this);
  Action_OpeniPodFolder->setObjectName(QStringLiteral("Action_OpeniPodFolder"));
  connect(Action_OpeniPodFolder, &QAction::triggered, this, &ManualPage::ElPopupMenu_OpeniPodFolderClick);
}

// Returns a new panel with a bold caption strip above content; the caption label is handed back
// through the reference so the caller keeps it for SetWindowTexts.
QWidget* ManualPage::captionedPanel(const char* name, QLabel*& caption, QWidget* content) {
  auto* panel = new QWidget;
  panel->setObjectName(QLatin1String(name));
  caption = new QLabel;
  // The caption's name is the panel's with a suffix, e.g. "Panel_Genre_Caption".
  caption->setObjectName(QLatin1String(name) + QStringLiteral("_Caption"));
  QFont bold = caption->font();
  bold.setBold(true);
  caption->setFont(bold);
  caption->setAutoFillBackground(true);
  // Palette roles rather than fixed colours, so the strip follows the active palette.
  caption->setBackgroundRole(QPalette::Mid);
  caption->setForegroundRole(QPalette::Light);
  caption->setContentsMargins(2, 3, 2, 3);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(caption);
  // Stretch 1 gives all spare height to the content, and the caption keeps its own height.
  layout->addWidget(content, 1);
  return panel;
}

void ManualPage::buildLists() {
  // Each view forwards a press together with the list it belongs to, so one browser method serves
  // all four lists.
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
  // Only the source list has a check column, set to the model's fixed width.
  GridView_source->setCheckColumn(SourceListModel::col_chk_copy);
  GridView_source->horizontalHeader()->resizeSection(SourceListModel::col_chk_copy, SourceListModel::kCheckColumnWidth);
  GridView_genre = makeList("GridView_genre", browser_->genreList(), BrowseList::Genre);
  GridView_artist = makeList("GridView_artist", browser_->artistList(), BrowseList::Artist);
  GridView_album = makeList("GridView_album", browser_->albumList(), BrowseList::Album);
  // When a model's selected row changes, its view is told to show that row.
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
  // Right clicks reach showSongGridMenu with their position instead of a default menu.
  GridView_songlist->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(GridView_songlist, &SongGridView::mouseDown, this, &ManualPage::GridView_songlistMouseDown);
  connect(GridView_songlist, &SongGridView::spacePressed, this, &ManualPage::GridView_songlistKeyDown);
  connect(GridView_songlist, &QWidget::customContextMenuRequested, this, &ManualPage::showSongGridMenu);

  Panel_Songs = new QWidget;
  Panel_Songs->setObjectName(QStringLiteral("Panel_Songs"));
  auto* songs = new QVBoxLayout(Panel_Songs);
  songs->setContentsMargins(0, 0, 0, 0);
  songs->addWidget(GridView_songlist);
  // A child of Panel_Songs but not in its layout, so it is placed by hand over the grid instead of
  // taking a row of its own; it starts hidden.
  Frame_Big_iPod_BMP_PleaseWait = new QLabel(Panel_Songs);
  Frame_Big_iPod_BMP_PleaseWait->setObjectName(QStringLiteral("Frame_Big_iPod_BMP_PleaseWait"));
  const QPixmap picture(QString::fromLatin1(kPleaseWaitPicture));
  Frame_Big_iPod_BMP_PleaseWait->setPixmap(picture);
  // A picture that fails to load is a null pixmap, leaving the label 0 by 0.
  Frame_Big_iPod_BMP_PleaseWait->setFixedSize(picture.size());
  Frame_Big_iPod_BMP_PleaseWait->hide();
  // Panel_Songs' events now pass through the page's eventFilter.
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
  // Neither pane can be dragged down to nothing.
  right->setChildrenCollapsible(false);
  right->addWidget(browseGroup);
  right->addWidget(Panel_Songs);
  // The lists get a share of every extra pixel of height, so a larger window shows more of them
  // and not only more songs.
  right->setStretchFactor(0, kBrowseGroupShare);
  right->setStretchFactor(1, kSongPanelShare);
  // Starting heights in the ratio 1 to 2; in a 600-pixel-high splitter that is about 200 for the
  // lists and 400 for the songs, less the handle.
  right->setSizes({kBrowseGroupShare * kSplitUnit, kSongPanelShare * kSplitUnit});
  // The height the user gave the lists comes back at the next start; it is written once a drag
  // has come to rest, not at every step of it.
  rememberedBrowseHeight_ = rememberedBrowseListsHeight();
  // The splitter's events pass through the page's eventFilter as well.
  right->installEventFilter(this);
  rememberBrowseHeight_.setSingleShot(true);
  rememberBrowseHeight_.setInterval(kRememberDelayMs);
  // Only a move by the handle triggers this, so a drag of many steps writes a single value once
  // the timer runs out.
  connect(right, &QSplitter::splitterMoved, this, [this] { rememberBrowseHeight_.start(); });
  connect(&rememberBrowseHeight_, &QTimer::timeout, this, &ManualPage::writeBrowseListsHeight);

  auto* main = new QSplitter(Qt::Horizontal);
  main->setObjectName(QStringLiteral("ElSplitter_Source"));
  main->setHandleWidth(kSplitterWidth);
  main->setChildrenCollapsible(false);
  main->addWidget(captionedPanel("Panel_Source", Label_SourceCaption, GridView_source));
  main->addWidget(right);
  // The source panel takes no share of extra width; a wider window widens only the browse lists
  // and songs.
  main->setStretchFactor(0, 0);
  main->setStretchFactor(1, 1);
  // Starts the source panel at 160 against 1000, in proportion to the window's real width.
  main->setSizes({kSourcePanelWidth, 1000});

  // The cast holds because buildActionPanel set a QVBoxLayout on this page.
  static_cast<QVBoxLayout*>(layout())->addWidget(main, 1);
}

// Walks the menu entries in order: each submenu entry adds a submenu and records it, and each
// other entry becomes an action in the submenu its root names, so every root must come before its
// items.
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
      // The item is captured by value; check marks carry out the command.
      connect(action, &QAction::triggered, this, [this, item] { checkMarks_->menuCommand(item); });
    }
    action->setObjectName(QString(e.name));
    // Every action starts hidden and without text; SetWindowTexts fills the texts and then
    // showGridMenuItems decides what is shown.
    action->setVisible(false);
    gridMenuActions_[size_t(e.item)] = action;
  }
  connect(ElPopupMenu_songlist, &QMenu::aboutToHide, this, &ManualPage::ElPopupMenu_songlistEndPopup);
}

// Clearing goes through the search object, which reports the new text back to the edit.
void ManualPage::clearSearchText() { search_->Button_Delete_SearchtextClick(); }

// Ties the edit and the switches to the search in both directions: typing feeds the search, and
// text the search reports is put back into the edit.
void ManualPage::connectSearch() {
  connect(Edit_Search, &QLineEdit::textChanged, search_.get(), &Search::Edit_SearchChange);
  connect(search_.get(), &Search::textChanged, this, [this](const QString& text) {
    // Only a different text is set, so the textChanged that setText sends back reaches the search
    // at most once and no loop follows; unchanged text also keeps the cursor where it is.
    if (Edit_Search->text() != text) Edit_Search->setText(text);
  });
  connect(Button_Delete_Searchtext, &QPushButton::clicked, this, [this] {
    search_->Button_Delete_SearchtextClick();
    Edit_Search->setFocus(Qt::OtherFocusReason);
  });
  for (SearchSwitch which : kSwitches) {
    // clicked fires only on the user's action and not on setChecked, so
    // setSearchSwitchesFromSettings does not write back into the search.
    connect(searchSwitches_[size_t(which)], &QCheckBox::clicked, this,
            [this, which](bool on) { search_->switchClicked(which, on); });
  }
}

// Sets every visible caption and tool tip from app_.catalogue, then lets the song grid menu take
// its texts and visibility.
void ManualPage::SetWindowTexts() {
  const Catalogue& c = app_.catalogue;
  ElPopupButton_Scanipod->setText(c.text(Msg::ButtonScaniPod));
  ElPopupButton_Scanipod->setToolTip(c.text(Msg::HintScaniPod));
  // Only this menu caption goes through menuText, so an "&" in the text shows as itself.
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
  // Shows the search's stored state on each switch without emitting clicked.
  for (SearchSwitch which : kSwitches) searchSwitches_[size_t(which)]->setChecked(search_->switchState(which));
}

// Schedules a repaint of the visible cells only; the model and columns stay as they are.
void ManualPage::repaintSongGrid() { GridView_songlist->viewport()->update(); }
