/*
 * Builds the one main window and wires its parts together. The constructor builds the pages first,
 * then the progress bar and status bars. Only after that does it build the manual page and the
 * objects that take references to it: the library connection, the copy command, the sync buttons
 * and the support commands. Switching pages picks which of the two status bars is visible. The
 * free-space panel is written by showTargetFolder and by callbacks handed to the copy command and
 * the sync buttons. closeEvent asks before ending a copy or synchronisation, sets the cancel flags
 * and leaves the actual quit to the event loop.
 */
#include "app/ui/mainwindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/makercontact.h"
#include "app/ui/autosyncpage.h"
#include "app/ui/helppage.h"
#include "app/ui/logpage.h"
#include "app/ui/settingspages.h"
#include "app/ui/statustextlabel.h"
#include "app/ui/syncbuttons.h"
#include "app/ui/welcomepage.h"
#include "browser/ui/manualpage.h"
#include "browser/ui/windowrunview.h"
#include "copy/musicfolder.h"
#include "copy/ui/copycommand.h"
#include "core/appcontext.h"
#include "core/datetimetext.h"
#include "core/shippedfiles.h"
#include "itunes/libraryconnection.h"
#include "itunes/locallibrary.h"
#include "platform/drivespace.h"
#include "platform/prompter.h"
#include "support/ui/supportcommands.h"

namespace {
// Starting size, applied in the constructor before centreOnScreen, which centres the frame of this
// size.
constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 550;
// The free-space panel is at least this wide; the status text takes the rest of the bar.
constexpr int kFreeSpacePanelWidth = 170;
// Only the top-level tab bar gets this bold font; the inner automatic/manual tabs keep the default
// one.
constexpr int kMainTabFontPointSize = 10;

// A bare page with a vertical layout and no parent. Adding it as a tab reparents it, and its
// layout is filled later: the Songlift page gets the inner tab widget, the Manually page gets the
// manual page.
QWidget* emptyPage(const char* name) {
  auto* page = new QWidget;
  page->setObjectName(QLatin1String(name));
  new QVBoxLayout(page);
  return page;
}
}  // namespace

MainWindow::MainWindow(AppContext& app, Prompter& prompter, const VolumeLister* volumes, QWidget* parent)
    : QMainWindow(parent), app_(app), prompter_(prompter), quitApplication_([] { QCoreApplication::quit(); }) {
  // buildPages must run first, because buildStatusBars puts ElPageControl_Main into the central
  // layout and picks the visible status bar from its current page, which buildPages sets to
  // Welcome.
  buildPages();
  buildStatusBars();
  // The manual page drives the progress bar and the status text, so it comes after them.
  manualPage_ =
      new ManualPage(app_, prompter_, volumes, *ProgressBar_Main, [this](const QString& text) { setStatusText(text); });
  manualPage_->setObjectName(QStringLiteral("ManualPage"));
  ElTabSheet_Manually->layout()->setContentsMargins(0, 0, 0, 0);
  ElTabSheet_Manually->layout()->addWidget(manualPage_);
  // The connection takes the manual page's run view, so it can only be made here. The copy command
  // receives it as a pointer and the sync buttons by reference.
  library_ = std::make_unique<LibraryConnection>(
      localLibraryOpener(GetMyMusicFolder()), app_.catalogue, app_.log, prompter_, manualPage_->runView(),
      LibraryPauses::forImmediateLibrary(), localLibraryLocker(GetMyMusicFolder()), app_.info.libraryBackend);
  // Two callbacks: one writes the free-space panel, the other switches the main pages to the log
  // page.
  copyCommand_ = new CopyCommand(
      app_, prompter_, *manualPage_, [this](const QString& text) { StatusPanel_FreeSpace->setText(text); },
      [this] { ElPageControl_Main->setCurrentWidget(ElTabSheet_Log); }, this, library_.get(), volumes);
  syncButtons_ = new SyncButtons(
      app_, prompter_, *manualPage_, *ElTabSheet_AutoSync, *library_, volumes, [this] { bringToFront(); },
      [this](const QString& text) { StatusPanel_FreeSpace->setText(text); }, this);
  // The install button sits on the Help page, but the manual page both receives the button and
  // handles its clicks.
  manualPage_->setInstallButton(ElTabSheet_Help->installOniPodButton());
  connect(ElTabSheet_Help->installOniPodButton(), &QToolButton::clicked, manualPage_,
          &ManualPage::ElPopupButton_InstallOniPodClick);
  // The crash reporter's hooks come with the error report and stay until the window goes.
  supportCommands_ = new SupportCommands(
      app_, prompter_, volumes, supportMailAddress(), [this] { ElPageControl_Main->setCurrentWidget(ElTabSheet_Log); },
      this);
  connect(ElTabSheet_Help->sendErrorReportButton(), &QPushButton::clicked, supportCommands_,
          &SupportCommands::ElPopupButton_SendErrorReportClick);
  // The support commands are handed the very button whose clicks they handle, as with the install
  // button above.
  supportCommands_->setSendButton(ElTabSheet_Help->sendErrorReportButton());
  SetWindowTexts();
  // Centring uses frameGeometry, so the size must be set before centreOnScreen.
  resize(kWindowWidth, kWindowHeight);
  centreOnScreen();
  // The search switches are read from the settings now, and again each time the settings page
  // reports a reset.
  manualPage_->setSearchSwitchesFromSettings();
  connect(ElTabSheet_Settings, &SettingsPage::settingsReset, manualPage_, &ManualPage::setSearchSwitchesFromSettings);
  setStatusText(app_.catalogue.text(Msg::StatusPressScaniPod));
  // Fills the bar's hint and the free-space panel from the saved target folder.
  showTargetFolder(app_.settings.values().DestDir);
  ElPageControl_AutoManuell->setCurrentWidget(ElTabSheet_AutoSync);
}

MainWindow::~MainWindow() {
  if (app_.log.LogNotSaved()) app_.log.SaveLogReporting(prompter_);
}

void MainWindow::buildPages() {
  ElPageControl_Main = new QTabWidget;
  ElPageControl_Main->setObjectName(QStringLiteral("ElPageControl_Main"));
  // The font is changed on the tab bar only, so the pages inside keep their own fonts.
  QFont tabFont = ElPageControl_Main->tabBar()->font();
  tabFont.setBold(true);
  tabFont.setPointSize(kMainTabFontPointSize);
  ElPageControl_Main->tabBar()->setFont(tabFont);

  ElTabSheet_Welcome = new WelcomePage(app_.catalogue, localLibraryMediaFolder(GetMyMusicFolder()));
  ElTabSheet_Welcome->setObjectName(QStringLiteral("ElTabSheet_Welcome"));
  ElTabSheet_Songlift = emptyPage("ElTabSheet_Songlift");
  ElTabSheet_Log = new LogPage(app_.log, app_.catalogue);
  ElTabSheet_Log->setObjectName(QStringLiteral("ElTabSheet_Log"));
  ElTabSheet_Settings = new SettingsPage(app_.settings, app_.catalogue, prompter_, app_.log, app_.state.ExampleSong);
  ElTabSheet_Settings->setObjectName(QStringLiteral("ElTabSheet_Settings"));
  // A new target folder chosen on the settings page refreshes the hint and the free space at once.
  connect(ElTabSheet_Settings, &SettingsPage::targetFolderChanged, this, &MainWindow::showTargetFolder);
  ElTabSheet_Help = new HelpPage(app_.info, app_.catalogue, prompter_, app_.settings);
  ElTabSheet_Help->setObjectName(QStringLiteral("ElTabSheet_Help"));
  // F1 opens the help wherever the focus is in the window.
  connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, ElTabSheet_Help,
          &HelpPage::ElPopupButton_HelpClick);

  ElPageControl_AutoManuell = new QTabWidget;
  ElPageControl_AutoManuell->setObjectName(QStringLiteral("ElPageControl_AutoManuell"));
  ElTabSheet_AutoSync = new AutoSyncPage(app_.log, app_.catalogue, localLibraryMediaFolder(GetMyMusicFolder()));
  ElTabSheet_AutoSync->setObjectName(QStringLiteral("ElTabSheet_AutoSync"));
  ElTabSheet_Manually = emptyPage("ElTabSheet_Manually");
  ElPageControl_AutoManuell->addTab(ElTabSheet_AutoSync, QString());
  ElPageControl_AutoManuell->addTab(ElTabSheet_Manually, QString());
  ElTabSheet_Songlift->layout()->addWidget(ElPageControl_AutoManuell);

  // The tabs appear in this order. The casts give the initializer list the single element type
  // QWidget*.
  for (QWidget* page :
       {static_cast<QWidget*>(ElTabSheet_Welcome), ElTabSheet_Songlift, static_cast<QWidget*>(ElTabSheet_Log),
        static_cast<QWidget*>(ElTabSheet_Settings), static_cast<QWidget*>(ElTabSheet_Help)}) {
    ElPageControl_Main->addTab(page, QString());
  }
  // This is set before currentChanged is connected below, so ElPageControl_MainChange does not run
  // for it; buildStatusBars picks the bar for this page instead.
  ElPageControl_Main->setCurrentWidget(ElTabSheet_Welcome);
  connect(ElPageControl_Main, &QTabWidget::currentChanged, this, &MainWindow::ElPageControl_MainChange);
  connect(ElPageControl_AutoManuell, &QTabWidget::currentChanged, this, &MainWindow::ElPageControl_AutoManuellChange);
}

void MainWindow::buildStatusBars() {
  // Starts hidden; the manual page receives it in the constructor and drives it from then on.
  ProgressBar_Main = new QProgressBar;
  ProgressBar_Main->setObjectName(QStringLiteral("ProgressBar_Main"));
  ProgressBar_Main->hide();

  StatusBar_Main = new QStatusBar;
  StatusBar_Main->setObjectName(QStringLiteral("StatusBar_Main"));
  StatusBar_Main->setSizeGripEnabled(false);
  StatusPanel_Status = new StatusTextLabel;
  StatusPanel_Status->setObjectName(QStringLiteral("StatusPanel_Status"));
  // A zero minimum and an ignored horizontal size let the status text shrink to whatever the
  // free-space panel leaves, rather than widening the window.
  StatusPanel_Status->setMinimumWidth(0);
  StatusPanel_Status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  StatusPanel_FreeSpace = new QLabel;
  StatusPanel_FreeSpace->setObjectName(QStringLiteral("StatusPanel_FreeSpace"));
  // At least the classic width, and as wide as its text: a long mount path must not be cut.
  StatusPanel_FreeSpace->setMinimumWidth(kFreeSpacePanelWidth);
  StatusPanel_FreeSpace->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  // Stretch 1 gives the status text all the width the free-space panel does not take.
  StatusBar_Main->addWidget(StatusPanel_Status, 1);
  StatusBar_Main->addWidget(StatusPanel_FreeSpace);

  StatusBar_Leer = new QStatusBar;
  StatusBar_Leer->setObjectName(QStringLiteral("StatusBar_Leer"));
  StatusBar_Leer->setSizeGripEnabled(false);

  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Both status bars sit in the layout; showStatusBarFor hides the one not in use.
  layout->addWidget(ElPageControl_Main, 1);
  layout->addWidget(ProgressBar_Main);
  layout->addWidget(StatusBar_Main);
  layout->addWidget(StatusBar_Leer);
  setCentralWidget(central);
  // The current page is Welcome here, so StatusBar_Leer shows and StatusBar_Main is hidden.
  showStatusBarFor(ElPageControl_Main->currentWidget());
}

// Tabs are found with indexOf, so these lines do not depend on the order of the tabs. Each page
// then sets its own texts.
void MainWindow::SetWindowTexts() {
  const Catalogue& c = app_.catalogue;
  setWindowTitle(c.text(Msg::ProgramNameAndVersion));
  ElPageControl_Main->setTabText(ElPageControl_Main->indexOf(ElTabSheet_Welcome), c.text(Msg::TabWelcome));
  ElPageControl_Main->setTabText(ElPageControl_Main->indexOf(ElTabSheet_Songlift), c.text(Msg::ProgramName));
  ElPageControl_Main->setTabText(ElPageControl_Main->indexOf(ElTabSheet_Log), c.text(Msg::TabLogfile));
  ElPageControl_Main->setTabText(ElPageControl_Main->indexOf(ElTabSheet_Settings), c.text(Msg::TabSettings));
  ElPageControl_Main->setTabText(ElPageControl_Main->indexOf(ElTabSheet_Help), c.text(Msg::TabHelp));
  ElPageControl_AutoManuell->setTabText(ElPageControl_AutoManuell->indexOf(ElTabSheet_AutoSync),
                                        c.text(Msg::TabAutomaticSynchronize));
  ElPageControl_AutoManuell->setTabText(ElPageControl_AutoManuell->indexOf(ElTabSheet_Manually),
                                        c.text(Msg::TabManuallyMode));
  ElTabSheet_Welcome->SetWindowTexts();
  ElTabSheet_Log->SetWindowTexts();
  ElTabSheet_AutoSync->SetWindowTexts();
  manualPage_->SetWindowTexts();
  ElTabSheet_Settings->SetWindowTexts();
  ElTabSheet_Help->SetWindowTexts();
}

void MainWindow::start() {
  // Set before the window shows: the desktop then finds the installed menu entry and its icon.
  QGuiApplication::setDesktopFileName(installedDesktopEntryName());
  // X11 window managers and task bars read the icon from the window itself.
  setWindowIcon(QIcon(QStringLiteral(":/icons/songlift.png")));
  // If the help file is missing, the warning comes before the window appears.
  checkHelpFile();
  show();
  // Logged after show. The log page is connected to the log's appended lines, so these lines
  // appear there too.
  appendStartLines();
  // The last start-up step, finding the library's music folder, comes with the copy engine.
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Read once: it chooses the question, and a running copy is checked only when no synchronisation
  // runs.
  const bool syncing = syncButtons_->running();
  if (syncing || copyCommand_->running()) {
    const Catalogue& c = app_.catalogue;
    if (!prompter_.askYesNo(c.text(syncing ? Msg::QuitWhileSynchronizing : Msg::QuitWhileCopying),
                            c.text(Msg::ProgramName), MessageIcon::Question)) {
      event->ignore();
      return;
    }
    // The run's own cancel path: it stops at its next item, writes its results and asks nothing
    // more, since the run view now reports the quit.
    app_.state.CopyCancelRequested = true;
    app_.state.ImportCancelRequested = true;
    manualPage_->runView().requestQuit();
    event->accept();
    // The run is still unwinding inside this event; the program ends once it has returned.
    QMetaObject::invokeMethod(
        this,
        [this] {
          // setQuitApplication may have installed an empty function; then the window closes and
          // nothing quits.
          if (quitApplication_) quitApplication_();
        },
        Qt::QueuedConnection);
    return;
  }
  // A load under way stops without a question: it changes nothing.
  manualPage_->runView().requestQuit();
  event->accept();
}

void MainWindow::bringToFront() {
  // Only the minimized bit is cleared, so a maximized state survives; show and raise alone would
  // not restore a minimized window.
  if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

void MainWindow::setStatusText(const QString& text) { StatusPanel_Status->setFullText(text); }

QString MainWindow::statusText() const { return StatusPanel_Status->fullText(); }

void MainWindow::showTargetFolder(const QString& folder) {
  const Catalogue& c = app_.catalogue;
  StatusBar_Main->setToolTip(c.format(Msg::StatusTargetFolder, {folder}));
  // A folder whose volume cannot be examined leaves the last known free space standing.
  if (const std::optional<DriveSpace> drive = driveSpaceOf(folder)) {
    StatusPanel_FreeSpace->setText(c.format(Msg::StatusFreeOnDrive, {QString::number(wholeMegabytes(drive->freeBytes)),
                                                                     c.driveText(drive->root, drive->label)}));
  }
}

void MainWindow::ElPageControl_MainChange(int index) {
  const QWidget* page = ElPageControl_Main->widget(index);
  showStatusBarFor(page);
  // The log page jumps to its newest line each time it is shown, and the Songlift page repaints
  // its song grid.
  if (page == ElTabSheet_Log) ElTabSheet_Log->scrollToBottom();
  if (page == ElTabSheet_Songlift) manualPage_->repaintSongGrid();
}

void MainWindow::ElPageControl_AutoManuellChange(int index) {
  const Catalogue& c = app_.catalogue;
  if (ElPageControl_AutoManuell->widget(index) == ElTabSheet_AutoSync) {
    // The hint names the sync button by its current text, so it follows the language that
    // SetWindowTexts set.
    setStatusText(c.format(Msg::StatusPressToStart, {ElTabSheet_AutoSync->syncButton()->text()}));
  } else {
    setStatusText(c.text(Msg::StatusPressScaniPod));
  }
}

// Each bar is hidden and disabled together, so the hidden one takes neither space nor input.
void MainWindow::showStatusBarFor(const QWidget* page) {
  const bool songliftPage = page == ElTabSheet_Songlift;
  StatusBar_Leer->setVisible(!songliftPage);
  StatusBar_Leer->setEnabled(!songliftPage);
  StatusBar_Main->setVisible(songliftPage);
  StatusBar_Main->setEnabled(songliftPage);
}

void MainWindow::checkHelpFile() {
  // A missing help file only brings a warning; start goes on either way.
  if (QFileInfo::exists(app_.info.helpFile)) return;
  prompter_.showMessage(app_.catalogue.text(Msg::HelpFileMissing), app_.catalogue.text(Msg::ProgramName),
                        MessageIcon::Warning);
}

void MainWindow::appendStartLines() {
  const Catalogue& c = app_.catalogue;
  app_.log.AppendLog(c.text(Msg::LogSeparator));
  app_.log.AppendLog(
      c.format(Msg::LogProgramStarted, {dateTimeText(QDateTime::currentDateTime()), app_.info.versionText}));
}

// Example: an available area of 1920×1040 at (0,0) has its centre at (959,519). An 800×550 frame
// moved there has its top-left at (560,245).
void MainWindow::centreOnScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // With no primary screen, the window stays where it was placed.
  if (!screen) return;
  QRect frame = frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  move(frame.topLeft());
}
