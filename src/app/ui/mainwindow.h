#pragma once
// The program's one window: the pages "Welcome", "Songlift" (automatic and manual mode), "Logfile",
// "Settings" and "Help", and below them the progress bar and the two status bars, of which only
// one is visible: StatusBar_Main on the "Songlift" page, the empty StatusBar_Leer elsewhere.

#include <QMainWindow>
#include <functional>
#include <memory>

class AppContext;
class AutoSyncPage;
class CopyCommand;
class HelpPage;
class LibraryConnection;
class LogPage;
class ManualPage;
class Prompter;
class QLabel;
class QProgressBar;
class QStatusBar;
class QTabWidget;
class SettingsPage;
class StatusTextLabel;
class SupportCommands;
class SyncButtons;
class VolumeLister;
class WelcomePage;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // volumes lists the mounted volumes for the iPod scan; null means the system's own.
  MainWindow(AppContext& app, Prompter& prompter, const VolumeLister* volumes = nullptr, QWidget* parent = nullptr);
  // Saves the log once more when an earlier write failed.
  ~MainWindow() override;

  // The start-up steps that need the window: the help-file check, showing the window, the start
  // lines of the log.
  void start();
  // A second start of the program asked this instance to come to the front.
  void bringToFront();

  // What ends the program once the window has been closed during a run; QCoreApplication::quit
  // unless replaced (tests keep their event loop).
  void setQuitApplication(std::function<void()> quit) { quitApplication_ = std::move(quit); }


  // First panel of StatusBar_Main: the status text as written; a narrow panel may show it with a
  // shorter run of blanks.
  void setStatusText(const QString& text);
  QString statusText() const;
  // The bar's hint names the target folder; the second panel the free space on its volume.
  void showTargetFolder(const QString& folder);

 protected:
  // Closing during a copy, import or synchronisation asks once: Yes stops the run as its cancel
  // button does, without further questions, and ends the program; No keeps the window and the run.
  void closeEvent(QCloseEvent* event) override;

 private slots:
  void ElPageControl_MainChange(int index);
  void ElPageControl_AutoManuellChange(int index);

 private:
  void buildPages();
  void buildStatusBars();
  void SetWindowTexts();
  void showStatusBarFor(const QWidget* page);
  void checkHelpFile();
  void appendStartLines();
  void centreOnScreen();

  AppContext& app_;
  Prompter& prompter_;

  QTabWidget* ElPageControl_Main;
  WelcomePage* ElTabSheet_Welcome;
  QWidget* ElTabSheet_Songlift;
  LogPage* ElTabSheet_Log;
  SettingsPage* ElTabSheet_Settings;
  HelpPage* ElTabSheet_Help;

  QTabWidget* ElPageControl_AutoManuell;
  AutoSyncPage* ElTabSheet_AutoSync;
  QWidget* ElTabSheet_Manually;
  ManualPage* manualPage_;
  // The one connection to the music library that the copy run's import (and the synchronisation)
  // share; each run releases it at its end.
  std::unique_ptr<LibraryConnection> library_;
  CopyCommand* copyCommand_;
  SyncButtons* syncButtons_;
  std::function<void()> quitApplication_;
  SupportCommands* supportCommands_;

  QProgressBar* ProgressBar_Main;
  QStatusBar* StatusBar_Main;
  StatusTextLabel* StatusPanel_Status;
  QLabel* StatusPanel_FreeSpace;
  QStatusBar* StatusBar_Leer;
};
