#pragma once
// The "Manually mode" page: the action bar (Scan iPod with its list of found iPods and "Open iPod
// folder…", Check missing songs, Copy, the search field with its switches), the source list at the
// left, the genre, artist and album lists above the song grid, the grid's pop-up menu and the
// please-wait picture that stands in for the grid while a library loads.
//
// The page wires the browser's parts to the widgets: every handler is a few lines that call into
// the scan, the loader, the browser, the search and the check marks. The status text and the
// progress bar belong to the window; the page drives them through the run view.

#include <QList>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "browser/displaystate.h"
#include "browser/search.h"
#include "browser/songgridmenu.h"
#include "ipod/ipodscan.h"

class AppContext;
class Browser;
class BrowseListView;
class CheckMarks;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QSplitter;
class QPushButton;
class QToolButton;
class SongGridModel;
class SongGridView;
class StatusTotals;
class VolumeLister;
class WindowRunView;
class iPodLibraryLoader;

class ManualPage : public QWidget, private iPodScanView {
  Q_OBJECT
 public:
  // volumes lists the mounted volumes for the scan; null means the system's own. The progress bar
  // and the status text (through showStatusText) are the window's.
  ManualPage(AppContext& app, Prompter& prompter, const VolumeLister* volumes, QProgressBar& progressBar,
             std::function<void(const QString&)> showStatusText, QWidget* parent = nullptr);
  ~ManualPage() override;

  // The captions, hints and menu texts of the page, from the catalogue.
  void SetWindowTexts();
  // The six search switches as the settings hold them.
  void setSearchSwitchesFromSettings();
  void repaintSongGrid();

  // The parts the other commands of the window work with.
  SongGridModel& songGrid() { return *grid_; }
  StatusTotals& statusTotals() { return *totals_; }
  Browser& browser() { return *browser_; }
  DisplayStateControl& displayState() { return display_; }
  iPodScan& scan() { return *scan_; }
  WindowRunView& runView();
  // Empties the search field, as the "X" button does, without taking the keyboard focus.
  void clearSearchText();
  // "Copy", which the copy command drives.
  QPushButton& copyButton() { return *Button_StartCopy; }
  // "Check missing songs" runs action; until one is given the button stays disabled.
  void setCheckMissingSongsAction(std::function<void()> action);
  // The window's "Install on iPod" button, which offers the iPod list when several iPods are found.
  void setInstallButton(QToolButton* button);

 public slots:
  // "Install on iPod": the drive scan, then the installation on the iPod found or chosen.
  void ElPopupButton_InstallOniPodClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private slots:
  void ElPopupButton_ScanipodClick();
  void ElPopupMenu_OpeniPodFolderClick();
  void GridView_songlistMouseDown(Qt::MouseButton button, int row, int column);
  void GridView_songlistKeyDown();
  void showSongGridMenu(const QPoint& viewportPos);
  void ElPopupMenu_songlistEndPopup();
  void applyDisplayState(DisplayState state, const DisplayStateEffects& effects);

 private:
  class LibraryRunView;
  class PageInstallView;

  // iPodScanView
  void setScanEnabled(bool enabled) override;
  void pumpMessages() override;
  void setOpensiPodList(iPodListOpener button, bool opens) override;
  void dropDowniPodList(iPodListOpener button) override;
  void loadSelectediPod() override;
  void ShowCheckHint() override;
  void Install() override;

  void buildCore(Prompter& prompter, const VolumeLister& volumes, QProgressBar& progressBar,
                 std::function<void(const QString&)> showStatusText);
  void buildActionPanel();
  void buildLists();
  void buildSongGridMenu();
  QWidget* captionedPanel(const char* name, QLabel*& caption, QWidget* content);
  void connectSearch();
  void refreshiPodListMenus();
  void showGridMenuItems();
  // The height of the browse lists the user last set by the splitter, 0 when none is kept.
  int rememberedBrowseListsHeight() const;
  void writeBrowseListsHeight();
  void restoreBrowseListsHeight();
  // Keeps the please-wait picture in the middle of the song panel.
  void centrePleaseWaitPicture();
  QList<QWidget*> browserControls() const;

  AppContext& app_;
  Prompter& prompter_;
  QProgressBar& progressBar_;
  std::unique_ptr<VolumeLister> systemVolumes_;
  std::unique_ptr<LibraryRunView> runView_;
  std::unique_ptr<SongGridModel> grid_;
  std::unique_ptr<StatusTotals> totals_;
  SongGridMenu menu_;
  std::unique_ptr<CheckMarks> checkMarks_;
  std::unique_ptr<Browser> browser_;
  std::unique_ptr<Search> search_;
  DisplayStateControl display_;
  std::unique_ptr<iPodLibraryLoader> loader_;
  std::unique_ptr<iPodScan> scan_;

  // Action panel
  QToolButton* ElPopupButton_Scanipod;
  QPushButton* ElPopupButton_CheckMissingSongs;
  QPushButton* Button_StartCopy;
  QPushButton* Button_Delete_Searchtext;
  QLineEdit* Edit_Search;
  QLabel* Label_Search_In;
  // In the order of SearchSwitch.
  std::array<QCheckBox*, 6> searchSwitches_{};

  // Buttons of commands that are not built yet; they stay disabled in every display state.
  QList<QPushButton*> commandsToCome_;

  // Lists, grid and picture
  QLabel* Label_SourceCaption;
  QLabel* Label_GenreCaption;
  QLabel* Label_ArtistCaption;
  QLabel* Label_AlbumCaption;
  BrowseListView* GridView_source;
  BrowseListView* GridView_genre;
  BrowseListView* GridView_artist;
  BrowseListView* GridView_album;
  QWidget* Panel_Songs;
  QWidget* Panel_BrowseGroup;
  QSplitter* ElSplitter_Browse;
  int rememberedBrowseHeight_ = 0;
  QTimer rememberBrowseHeight_;
  SongGridView* GridView_songlist;
  QLabel* Frame_Big_iPod_BMP_PleaseWait;

  // The grid's pop-up menu and its twelve items in the order of GridMenuItem (a submenu's item is
  // its menu action).
  QMenu* ElPopupMenu_songlist;
  std::array<QAction*, SongGridMenu::kItemCount> gridMenuActions_{};

  // One iPod list per button that can open it, so a choice goes on with the right command; the
  // install button joins with the installation.
  struct iPodListButton {
    QToolButton* button = nullptr;
    QMenu* menu = nullptr;
    bool opens = false;
  };
  // In the order of iPodListOpener; the entry for None stays empty.
  std::array<iPodListButton, 3> iPodLists_{};
  // The last entry of the Scan button's list, offered whatever the scan found.
  QAction* Action_OpeniPodFolder;
};
