#pragma once
// The error report: one ZIP archive on the desktop with a system information report, a listing of
// every file on the iPod, the settings and the log, iTunes' library files and the iPod's database
// and device folders, handed to the user's e-mail program as the attachment of a ready-made
// e-mail. Made on request ("Send Error Report") and for every crash report.

#include <QString>
#include <QStringList>

#include "support/mailhandover.h"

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
};

// The folders the report reads from and writes to.
struct ErrorReportPlaces {
  QString desktopFolder;  // where the archive goes
  QString iTunesFolder;   // "My Music" + "/iTunes/"
  // The user's own places on this system.
  static ErrorReportPlaces forThisUser();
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

  // "Send Error Report": builds the report and hands it to the e-mail program.
  void ElPopupButton_SendErrorReportClick();
  // Builds the archive; returns its full path, or an empty string when it could not be made or
  // another report is being built.
  QString BuildErrorReport();
  // Makes sure an iPod is known: scans and takes the first iPod found, or warns. Returns success.
  bool EnsureiPodForReport();
  // For a crash report: builds the archive and adds its path to files when that worked.
  void ReportAttachFiles(QStringList& files);

  const ErrorReportPlaces& places() const { return places_; }
  const MailDraft& mail() const { return mail_; }

 private:
  void appendWillBeCreated();
  void addWithoutFolder(class ReportArchive& archive, const QString& path);
  void addWithFullPath(ReportArchive& archive, const QString& path);
  void addFilesOf(ReportArchive& archive, const QString& folder);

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
};
