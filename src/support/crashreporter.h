#pragma once
// What happens when an error escapes: an exception out of an event handler, or std::terminate. The
// crash reporter writes what happened to its own crash report file, tells the user, and when the
// user agrees builds the error report (ReportAttachFiles) and hands both to the e-mail program. A
// crash report file that cannot be written is told with "Cannot write to Log File.".

#include <QString>
#include <exception>

#include "support/mailhandover.h"

class Catalogue;
class ErrorReport;
class Log;
class Prompter;
struct AppInfo;

class CrashReporter {
 public:
  // Becomes the reporter that escaping errors go to, and takes over std::terminate, until it is
  // destroyed (the one made last is in charge; with the last one gone std::terminate is as before). mail holds the
  // recipient, subject and text of the crash e-mail.
  CrashReporter(const AppInfo& info, const Catalogue& catalogue, Log& log, Prompter& prompter, ErrorReport& report,
                MailDraft mail);
  ~CrashReporter();
  CrashReporter(const CrashReporter&) = delete;
  CrashReporter& operator=(const CrashReporter&) = delete;

  // The crash reporter's own file: what happened and the last lines of the log.
  QString crashReportFile() const;
  // An error escaped; what describes it. Safe to reach again while a report is under way: the
  // second error is only written down.
  void reportUnhandled(const QString& what);

  // Hands an escaped error to the reporter in charge; returns false when there is none.
  static bool reportToActive(const QString& what);
  // A description of the exception in flight (inside a catch block or std::terminate).
  static QString describeCurrentException();

 private:
  bool writeCrashReport(const QString& what) const;

  const AppInfo& info_;
  const Catalogue& catalogue_;
  Log& log_;
  Prompter& prompter_;
  ErrorReport& report_;
  const MailDraft mail_;
  bool reporting_ = false;
};
