#pragma once
// The manual page's "Copy" button: a click starts the copy run with the target folder dialog
// asking where the songs go; a click while the run is going asks the run to stop at its next song
// (the button then reads "&Cancel Copy") or the import at its next item ("&Cancel Import").

#include <QObject>
#include <functional>
#include <memory>

class AppContext;
class CopyRun;
class LibraryConnection;
class LibraryImport;
class ManualPage;
class NamingScheme;
class Prompter;
class QPushButton;
class TargetFolderDialog;
class VolumeLister;

class CopyCommand : public QObject {
  Q_OBJECT
 public:
  // setFreeSpaceText fills the window's free-space panel; showLogPage brings the log to the front.
  // The copies are imported through library (none: the library counts as unreachable); volumes
  // tell whether the iPod is still connected (null: the system's own).
  CopyCommand(AppContext& app, Prompter& prompter, ManualPage& page,
              std::function<void(const QString&)> setFreeSpaceText, std::function<void()> showLogPage,
              QWidget* dialogParent, LibraryConnection* library = nullptr, const VolumeLister* volumes = nullptr);
  ~CopyCommand() override;

  // True while a copy run (with its import) is under way.
  bool running() const { return running_; }

  TargetFolderDialog& dialog() { return *dialog_; }

 private slots:
  void Button_StartCopyClick();

 private:
  // The library's music folder as the description file names it; with the local library, before
  // its first import, the folder it is about to have.
  QString currentMusicFolder() const;
  // Creates the local library when the first copy goes into its music folder.
  void createLocalLibrary() const;

  AppContext& app_;
  ManualPage& page_;
  QPushButton& button_;
  TargetFolderDialog* dialog_;
  std::unique_ptr<NamingScheme> naming_;
  std::unique_ptr<VolumeLister> systemVolumes_;
  std::unique_ptr<LibraryImport> import_;
  std::unique_ptr<CopyRun> run_;
  bool running_ = false;
};
