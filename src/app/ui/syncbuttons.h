#pragma once
// The two buttons that compare the iPod with the music library: the synchronisation button of the
// sync page, whose click acts by its caption ("Start synchronization" starts a run, "Cancel copy"
// and "Cancel import" ask the running phase to stop, letter case aside), and "Check missing songs"
// of the manual page. While a synchronisation runs the manual page is disabled, so that no copy or
// scan of its own starts inside the run.

#include <QObject>
#include <functional>
#include <memory>

class AppContext;
class AutoSync;
class AutoSyncPage;
class CopyRun;
class LibraryConnection;
class LibraryImport;
class LibrarySnapshot;
class ManualPage;
class NamingScheme;
class Prompter;
class VolumeLister;
class iPodLibraryLoader;

class SyncButtons : public QObject {
  Q_OBJECT
 public:
  // library is the connection every run of the window shares; volumes list the mounted volumes
  // (null: the system's own); bringToFront raises the window; setFreeSpaceText fills the
  // free-space panel during the copy.
  SyncButtons(AppContext& app, Prompter& prompter, ManualPage& manualPage, AutoSyncPage& syncPage,
              LibraryConnection& library, const VolumeLister* volumes, std::function<void()> bringToFront,
              std::function<void(const QString&)> setFreeSpaceText, QObject* parent = nullptr);
  ~SyncButtons() override;

  AutoSync& autoSync() { return *sync_; }
  // True while a synchronisation is under way.
  bool running() const;

 private slots:
  void ElPopupButton_AutoSyncClick();
  void ElPopupButton_ManuSyncClick();

 private:
  AppContext& app_;
  ManualPage& manualPage_;
  AutoSyncPage& syncPage_;
  std::unique_ptr<VolumeLister> systemVolumes_;
  std::unique_ptr<NamingScheme> naming_;
  std::unique_ptr<CopyRun> copy_;
  std::unique_ptr<LibraryImport> import_;
  std::unique_ptr<LibrarySnapshot> snapshot_;
  std::unique_ptr<iPodLibraryLoader> loader_;
  std::unique_ptr<AutoSync> sync_;
};
