/*
 * Tests the crash reporter through an exception thrown from an event handler, a direct
 * reportUnhandled call, a crash report file that cannot be written, std::terminate in a child
 * process, and which reporter takes a report when several have existed. Each test builds a
 * CrashSetup under a temporary folder and queues answers on the scripted prompter. It then checks
 * the prompts shown, the log lines, the crash report file and any Desktop archive. main also
 * serves as the child program: when the terminate variable is set it runs terminateChild instead
 * of the tests, so terminateIsReported can start this same executable and watch it end.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

#include "core/appinfo.h"
#include "core/catalogue.h"
#include "core/log.h"
#include "core/songliftstate.h"
#include "support/crashreporter.h"
#include "support/errorreport.h"
#include "support/fakevolumelister.h"
#include "support/scriptedprompter.h"
#include "support/songfiles.h"
#include "support/ui/guardedapplication.h"

namespace {

// An object whose event handler fails the way a fault in a command would.
class ThrowingObject : public QObject {
 public:
  // Only QEvent::User throws; every other event goes on to QObject::event, which the second half
  // of the handler test relies on to show that handling carries on.
  bool event(QEvent* event) override {
    if (event->type() == QEvent::User) throw std::runtime_error("boom in a handler");
    return QObject::event(event);
  }
};

// Everything a crash reporter needs, in folders of its own: an iPod, a desktop, a settings folder.
struct CrashSetup {
  // Members are initialised in declaration order, so catalogue, state, volumes, prompter and view
  // already exist when the body runs. The body must then make log, report and reporter in this
  // order, because each is handed the ones before it.
  explicit CrashSetup(const QString& base)
      : info(AppInfo::make(base + "/program/songlift", base + "/config", "4.2.0.0", QDateTime::currentDateTime())) {
    catalogue.load(QStringLiteral("ENG"), QStringLiteral("4.2"));
    // The terminate test reads the crash report from config/Songlift4 under the base, which lies
    // below the config folder given to AppInfo here.
    QDir().mkpath(info.settingsFolder);
    log = std::make_unique<Log>(catalogue, info.logFile);
    // The volume gets an iPod_Control/Music folder. userSendsTheReport expects state.iPodDrive to
    // equal this root without the test ever setting it.
    root = volumes.addVolume(QStringLiteral("IPOD"), VolumeKind::Removable, QStringLiteral("IPOD"));
    FakeVolumeLister::makeFolder(root, QStringLiteral("iPod_Control/Music"));
    report = std::make_unique<ErrorReport>(
        info, state, catalogue, *log, prompter, volumes,
        ErrorReportPlaces{base + "/Desktop", ErrorReportPlaces::iTunesLibraryFiles(base + "/Music/iTunes/")},
        MailDraft{"support@example.org", "subject", "body", {}}, view);
    reporter = std::make_unique<CrashReporter>(info, catalogue, *log, prompter, *report,
                                               MailDraft{"support@example.org", "subject", "body", {}});
  }
  AppInfo info;
  Catalogue catalogue;
  SongliftState state;
  std::unique_ptr<Log> log;
  FakeVolumeLister volumes;
  QString root;
  ScriptedPrompter prompter;
  ErrorReportView view;
  std::unique_ptr<ErrorReport> report;
  // Declared last, so it is destroyed first, while the report, log and prompter it holds
  // references to are still alive.
  std::unique_ptr<CrashReporter> reporter;
};

// A mail program first on PATH that writes its arguments, one a line, next to itself.
class FakeMailProgram {
 public:
  // The old PATH is saved so the destructor can put it back; otherwise later tests would keep
  // finding the fake program.
  FakeMailProgram() : oldPath_(qgetenv("PATH")) {
    const QString script = dir_.filePath(QStringLiteral("xdg-email"));
    // The script writes every argument it gets on a line of its own to arguments.txt in the same
    // temporary folder, so the test can compare the exact command line.
    writeFile(script, QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\n")
                          .arg(dir_.filePath(QStringLiteral("arguments.txt")))
                          .toUtf8());
    // Without the owner execute bit, the shell could not run the script from PATH.
    QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
    // Putting the folder first on PATH makes this script win over any real xdg-email; ':' is the
    // Unix PATH separator.
    qputenv("PATH", QFile::encodeName(dir_.path()) + ':' + oldPath_);
  }
  ~FakeMailProgram() { qputenv("PATH", oldPath_); }
  QStringList arguments() const {
    // SkipEmptyParts drops the empty piece after the final newline, but it would also drop an
    // argument that was itself empty.
    return QString::fromUtf8(readFile(dir_.filePath(QStringLiteral("arguments.txt")))).split('\n', Qt::SkipEmptyParts);
  }

 private:
  QTemporaryDir dir_;
  QByteArray oldPath_;
};

// The variable's value is the base folder the child builds its CrashSetup in.
const char* const kTerminateChildVariable = "SONGLIFT_TEST_TERMINATE_IN";

// The child run of terminateIsReported: sets up a reporter, then ends the way an exception that
// reaches a noexcept boundary ends the program.
[[noreturn]] void terminateChild(const QString& base) {
  CrashSetup setup(base);
  // The queued false answers the question the reporter may ask, so the child does not wait for
  // input.
  setup.prompter.queueAnswers({false});
  try {
    throw std::logic_error("thrown where nothing may be thrown");
  } catch (...) {
    // terminate is called inside the catch, so the logic_error is still the current exception; the
    // parent expects its message on stderr and in the crash file.
    std::terminate();
  }
  std::exit(0);
}

}  // namespace

class TestCrashReporter : public QObject {
  Q_OBJECT

 private slots:
  void exceptionInAHandlerIsReportedAndTheProgramGoesOn();
  void userSendsTheReport();
  void crashReportThatCannotBeWritten();
  void terminateIsReported();
  void newestReporterIsInCharge();
};

void TestCrashReporter::exceptionInAHandlerIsReportedAndTheProgramGoesOn() {
  QTemporaryDir base;
  CrashSetup setup(base.path());
  setup.prompter.queueAnswers({false});
  ThrowingObject object;
  QEvent event(QEvent::User);
  // The test expects the exception not to reach this caller, with the event counted as not
  // handled.
  QVERIFY(!QCoreApplication::sendEvent(&object, &event));

  QCOMPARE(setup.prompter.shown().size(), 1);
  // The question text is the catalogue's CrashQuestion filled with the exception's what() text.
  QCOMPARE(setup.prompter.shown().first().text, setup.catalogue.format(Msg::CrashQuestion, {"boom in a handler"}));
  QCOMPARE(setup.prompter.shown().first().caption, QStringLiteral("Songlift"));
  QVERIFY(setup.log->lines().last().endsWith(" Unexpected error: boom in a handler"));
  const QString crash = QString::fromUtf8(readFile(setup.reporter->crashReportFile()));
  QVERIFY(crash.contains("Error: boom in a handler"));
  // Declined: no report was made.
  QVERIFY(!QFileInfo::exists(base.filePath("Desktop/Songlift_Report.zip")));

  // The next event is handled as ever.
  QEvent other(QEvent::None);
  // A None event passes through QObject::event; the prompt count staying at 1 shows that no second
  // crash report was made.
  QVERIFY(!QCoreApplication::sendEvent(&object, &other));
  QCOMPARE(setup.prompter.shown().size(), 1);
}

void TestCrashReporter::userSendsTheReport() {
  QTemporaryDir base;
  CrashSetup setup(base.path());
  FakeMailProgram mail;
  // true says yes to sending, so the report and the mail draft are both made.
  setup.prompter.queueAnswers({true});
  setup.reporter->reportUnhandled(QStringLiteral("it broke"));

  const QString archive = base.filePath("Desktop/Songlift_Report.zip");
  QVERIFY(QFileInfo(archive).isFile());
  QCOMPARE(setup.state.iPodDrive, setup.root);  // the report found the iPod by itself
  // The expected order is subject, body, then the crash report file attached before the Desktop
  // archive, then the recipient last.
  QCOMPARE(mail.arguments(),
           (QStringList{"--utf8", "--subject", "subject", "--body", "body", "--attach",
                        setup.reporter->crashReportFile(), "--attach", archive, "support@example.org"}));
  QCOMPARE(setup.prompter.shown().last().text, QStringLiteral("E-Mail successfully created."));
}

void TestCrashReporter::crashReportThatCannotBeWritten() {
  QTemporaryDir base;
  CrashSetup setup(base.path());
  // A folder where the crash report file should be.
  QVERIFY(QDir().mkpath(setup.reporter->crashReportFile() + "/inside"));
  setup.prompter.queueAnswers({false});
  setup.reporter->reportUnhandled(QStringLiteral("it broke"));
  // Two prompts: the write error first, then the crash question, which is still asked.
  QCOMPARE(setup.prompter.shown().size(), 2);
  QCOMPARE(setup.prompter.shown().first().text, QStringLiteral("Cannot write to Log File."));
  QCOMPARE(setup.prompter.shown().first().caption, QStringLiteral("Error"));
  QCOMPARE(setup.prompter.shown().first().icon, MessageIcon::Error);
  QVERIFY(setup.prompter.shown().at(1).question);
}

void TestCrashReporter::terminateIsReported() {
  QTemporaryDir base;
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QLatin1String(kTerminateChildVariable), base.path());
  child.setProcessEnvironment(environment);
  // Relaunching this executable with the variable set makes its main run terminateChild instead of
  // the tests.
  child.start(QCoreApplication::applicationFilePath(), {});
  QVERIFY(child.waitForFinished(60000));
  // std::terminate aborts the child, so Qt sees a crash rather than a normal exit.
  QCOMPARE(child.exitStatus(), QProcess::CrashExit);
  QVERIFY(child.readAllStandardError().contains("unexpected error: thrown where nothing may be thrown"));
  const QString crash = QString::fromUtf8(readFile(base.filePath("config/Songlift4/Songlift_Crash.txt")));
  QVERIFY2(crash.contains("Error: thrown where nothing may be thrown"), qPrintable(crash));
}

void TestCrashReporter::newestReporterIsInCharge() {
  QTemporaryDir firstBase, secondBase;
  auto first = std::make_unique<CrashSetup>(firstBase.path());
  auto second = std::make_unique<CrashSetup>(secondBase.path());
  // The older one goes first, as when a window replaces another.
  first.reset();
  second->prompter.queueAnswers({false});
  // reportToActive returns true when a live reporter took the report; the single prompt on the
  // second setup shows which one.
  QVERIFY(CrashReporter::reportToActive(QStringLiteral("after the first went")));
  QCOMPARE(second->prompter.shown().size(), 1);
  second.reset();
  // Once every reporter is gone, reportToActive reports that no one took it.
  QVERIFY(!CrashReporter::reportToActive(QStringLiteral("no one left")));
}

int main(int argc, char** argv) {
  // The application object is made before the child branch, so the child also runs with it in
  // place.
  GuardedApplication application(argc, argv);
  const QString childBase = qEnvironmentVariable(kTerminateChildVariable);
  // terminateChild never returns, so the child never reaches the test run.
  if (!childBase.isEmpty()) terminateChild(childBase);
  TestCrashReporter test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_crashreporter.moc"
