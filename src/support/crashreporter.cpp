#include "support/crashreporter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/appinfo.h"
#include "core/catalogue.h"
#include "core/datetimetext.h"
#include "core/log.h"
#include "platform/atomicfile.h"
#include "platform/prompter.h"
#include "support/errorreport.h"

namespace {
const QLatin1String kCrashReportFileName("Songlift_Crash.txt");
constexpr qsizetype kLogLinesInCrashReport = 100;

// std::terminate takes a plain function, so the reporters are kept where that function finds them;
// the newest one is in charge. Changed only by the reporters' own lifetimes, on the window's thread.
std::vector<CrashReporter*>& reporters() {
  static std::vector<CrashReporter*> all;
  return all;
}
// The terminate handler that was in place before the first reporter.
std::terminate_handler previousTerminate = nullptr;

[[noreturn]] void onTerminate() {
  const QString what = CrashReporter::describeCurrentException();
  std::fprintf(stderr, "Songlift: unexpected error: %s\n", what.toLocal8Bit().constData());
  // Message boxes belong to the window's thread; from anywhere else the program just ends.
  const QCoreApplication* application = QCoreApplication::instance();
  if (application && QThread::currentThread() == application->thread()) CrashReporter::reportToActive(what);
  std::abort();
}
}  // namespace

CrashReporter::CrashReporter(const AppInfo& info, const Catalogue& catalogue, Log& log, Prompter& prompter,
                             ErrorReport& report, MailDraft mail)
    : info_(info), catalogue_(catalogue), log_(log), prompter_(prompter), report_(report), mail_(std::move(mail)) {
  if (reporters().empty()) previousTerminate = std::set_terminate(onTerminate);
  reporters().push_back(this);
}

CrashReporter::~CrashReporter() {
  std::erase(reporters(), this);
  if (reporters().empty()) std::set_terminate(previousTerminate);
}

bool CrashReporter::reportToActive(const QString& what) {
  if (reporters().empty()) return false;
  reporters().back()->reportUnhandled(what);
  return true;
}

QString CrashReporter::describeCurrentException() {
  const std::exception_ptr current = std::current_exception();
  if (!current) return QStringLiteral("std::terminate was called without an exception");
  try {
    std::rethrow_exception(current);
  } catch (const std::exception& e) {
    return QString::fromLocal8Bit(e.what());
  } catch (...) {
    return QStringLiteral("an exception of unknown type");
  }
}

QString CrashReporter::crashReportFile() const {
  return info_.settingsFolder + QLatin1Char('/') + kCrashReportFileName;
}

bool CrashReporter::writeCrashReport(const QString& what) const {
  QString text = info_.programName + QLatin1Char(' ') + buildVersionText() + QStringLiteral(" crash report\n");
  text += QStringLiteral("Time: ") + QDateTime::currentDateTime().toString(Qt::ISODate) + QLatin1Char('\n');
  text += QStringLiteral("Operating system: ") + QSysInfo::prettyProductName() + QLatin1Char('\n');
  text += QStringLiteral("Qt: ") + QLatin1String(qVersion()) + QLatin1Char('\n');
  text += QStringLiteral("Error: ") + what + QStringLiteral("\n\nLast lines of the log:\n");
  const QStringList& lines = log_.lines();
  text += lines.mid(std::max<qsizetype>(0, lines.size() - kLogLinesInCrashReport)).join(QLatin1Char('\n'));
  text += QLatin1Char('\n');
  return replaceFileAtomically(crashReportFile(), text.toUtf8());
}

void CrashReporter::reportUnhandled(const QString& what) {
  const Catalogue& c = catalogue_;
  log_.AppendLog(c.format(Msg::LogUnexpectedError, {dateTimeText(QDateTime::currentDateTime()), what}));
  const bool written = writeCrashReport(what);
  // An error while the first is being reported (in one of its message boxes, say) is written down
  // only; the user is already answering the first.
  if (reporting_) return;
  reporting_ = true;
  if (!written) prompter_.showMessage(c.text(Msg::CannotWriteLogFile), c.text(Msg::CaptionError), MessageIcon::Error);
  if (prompter_.askYesNo(c.format(Msg::CrashQuestion, {what}), c.text(Msg::ProgramName), MessageIcon::Error)) {
    MailDraft draft = mail_;
    if (written) draft.attachments << crashReportFile();
    report_.ReportAttachFiles(draft.attachments);
    const bool created = createMail(draft);
    prompter_.showMessage(c.text(created ? Msg::ReportMailCreated : Msg::ReportMailNotCreated),
                          c.text(Msg::ProgramName), MessageIcon::Information);
  }
  reporting_ = false;
}
