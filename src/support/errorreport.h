#pragma once
// The error report: one ZIP archive on the desktop with a system information report, a listing of
// every file on the iPod, the settings and the log, the music library's files and the iPod's
// database and device folders, handed to the user's e-mail program as the attachment of a ready-made
// e-mail. Made on request ("Send Error Report") and for every crash report.
//
// The iPod may be hostile: nothing that is a symbolic link, or lies behind one below the iPod's
// root, goes into the archive, and no file larger than the archive takes. The log, which is packed
// last, names what was left out and why. The window keeps its messages flowing while the report is
// built, and a second press of the button cancels it.

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include "core/catalogue.h"
#include "core/librarybackend.h"
#include "support/mailhandover.h"
#include "support/reportarchive.h"

class Catalogue;
class Log;
class Prompter;
class VolumeLister;
struct AppInfo;
struct SongliftState;

// What the report asks of the window; every hook does nothing by default.
class ErrorReportView {
 public:
  virtual ~ErrorReportView() = default;
  // Brings the log page to the front.
  virtual void showLogPage() {}
  // Shows the hourglass cursor, or restores the cursor in effect before.
  virtual void setBusyCursor(bool busy) { (void)busy; }
  // Processes pending window messages.
  virtual void pumpMessages() {}
  // A report is being built (the button now cancels it), or no longer.
  virtual void setReportRunning(bool running) { (void)running; }
};

// The folders the report reads from and writes to.
struct ErrorReportPlaces {
  QString desktopFolder;     // where the archive goes
  QStringList libraryFiles;  // the music library's files that tell how it stands, in the archive's order
  // The user's own places on this system, with the files of the library the program uses.
  static ErrorReportPlaces forThisUser(LibraryBackend backend);
  // iTunes' library files in its folder ("My Music" + "/iTunes/").
  static QStringList iTunesLibraryFiles(const QString& iTunesFolder);
};

// Names of the report's files in the desktop folder.
inline constexpr const char* kReportArchiveName = "Songlift_Report.zip";
inline constexpr const char* kSystemInformationName = "Songlift_SysInfo.dat";
inline constexpr const char* kDirectoryListingName = "Songlift_DirList.txt";

class ErrorReport {
 public:
  // mail holds the recipient, subject and text of the report's e-mail; the archive is attached.
  ErrorReport(const AppInfo& info, SongliftState& state, const Catalogue& catalogue, Log& log, Prompter& prompter,
              const VolumeLister& volumes, ErrorReportPlaces places, MailDraft mail, ErrorReportView& view);

  // "Send Error Report": builds the report and hands it to the e-mail program; while a report is
  // being built, cancels it.
  void ElPopupButton_SendErrorReportClick();
  // Stops the report being built; it then leaves no archive.
  void cancel() { cancelRequested_ = building_; }
  bool isBuilding() const { return building_; }
  // Builds the archive; returns its full path, or an empty string when it could not be made, was
  // cancelled or another report is being built.
  QString BuildErrorReport();
  // Makes sure an iPod is known: scans and takes the first iPod found, or warns. Returns success.
  bool EnsureiPodForReport();
  // For a crash report: builds the archive and adds its path to files when that worked.
  void ReportAttachFiles(QStringList& files);

  const ErrorReportPlaces& places() const { return places_; }
  const MailDraft& mail() const { return mail_; }

 private:
  void appendWillBeCreated();
  QString buildArchive(const QString& archivePath, const QString& sysInfoPath, const QString& listingPath);
  void writeListing(const QString& listingPath);
  void addWithoutFolder(ReportArchive& archive, const QString& path);
  void addWithFullPath(ReportArchive& archive, const QString& path);
  // The files (not the sub-folders) of the iPod's folder relative, never through a link; false
  // when there is no such folder.
  bool addiPodFolder(ReportArchive& archive, const QString& relative);
  // Logs why a file was not packed; false when the report was cancelled.
  bool noteOutcome(ReportArchive::AddOutcome outcome, const QString& path);
  void leftOut(Msg text, const QString& path);
  // Processes window messages now and then (by time, not by file); false once cancelled.
  bool keepGoing();

  const AppInfo& info_;
  SongliftState& state_;
  const Catalogue& catalogue_;
  Log& log_;
  Prompter& prompter_;
  const VolumeLister& volumes_;
  const ErrorReportPlaces places_;
  const MailDraft mail_;
  ErrorReportView& view_;
  // A report is being built: the window messages it processes may bring a second request, which
  // must not delete the archive under the first.
  bool building_ = false;
  // Set by a cancel during a build; stays set after it, telling that the last build was cancelled.
  bool cancelRequested_ = false;
  QElapsedTimer sincePump_;
};
