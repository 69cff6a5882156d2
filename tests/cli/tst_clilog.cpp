// The window and songlift-cli share one log file. The window's side is a Log in this test program;
// the command line is the built program, run with this test's configuration folder.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include "core/catalogue.h"
#include "core/log.h"
#include "platform/filelock.h"
#include "support/itunesdbbuilder.h"

class TestCliLog : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void bothAddToTheLogAndClearEmptiesIt();
  void cliWaitsWhileTheWindowWrites();

 private:
  QString logPath() const { return config_.filePath(QStringLiteral("Songlift4/songlift4.log")); }
  void startCli(QProcess& p) const;
  // A dump of an iPod without a database: the command line logs the three lines of a failed scan.
  void runCli() const;
  QStringList fileLines() const;
  // The three lines a failed scan of iPod_ logs.
  void verifyScanLines(const QStringList& lines, qsizetype at) const;

  QTemporaryDir config_;
  TemporaryiPod iPod_;
  Catalogue catalogue_;
};

void TestCliLog::initTestCase() {
  QVERIFY(config_.isValid() && iPod_.isValid());
  QVERIFY(QDir().mkpath(QFileInfo(logPath()).path()));
  catalogue_.load(QStringLiteral("ENG"), QStringLiteral("4.2"));
}

void TestCliLog::startCli(QProcess& p) const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), config_.path());
  env.insert(QStringLiteral("HOME"), config_.path());
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(SONGLIFT_CLI_PATH), {QStringLiteral("dump"), iPod_.root()});
}

void TestCliLog::runCli() const {
  QProcess p;
  startCli(p);
  QVERIFY(p.waitForFinished(120000));
  QCOMPARE(p.exitCode(), 3);
}

QStringList TestCliLog::fileLines() const {
  QFile f(logPath());
  if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("<unreadable>")};
  const QByteArray bytes = f.readAll();
  if (!bytes.startsWith("\xFF\xFE")) return {QStringLiteral("<no UTF-16 mark>")};
  if (bytes.size() == 2) return {};
  QStringDecoder utf16(QStringConverter::Utf16LE);
  return QString(utf16.decode(QByteArrayView(bytes).sliced(2))).split(QStringLiteral("\r\n"));
}

void TestCliLog::verifyScanLines(const QStringList& lines, qsizetype at) const {
  QVERIFY2(lines.size() >= at + 3, qPrintable(lines.join(QLatin1Char('|'))));
  QCOMPARE(lines.at(at), QString());
  const QRegularExpression started(QStringLiteral("^.+  Started scanning the iPod ") +
                                   QRegularExpression::escape(QFileInfo(iPod_.root()).absoluteFilePath()) +
                                   QStringLiteral("$"));
  QVERIFY2(started.match(lines.at(at + 1)).hasMatch(), qPrintable(lines.at(at + 1)));
  QCOMPARE(lines.at(at + 2), QStringLiteral("  No music library found."));
}

// The window keeps the log open for its whole run while command-line runs come and go: nobody's
// lines are lost, and "Clear Logfile" in the window empties the file for the next run too.
void TestCliLog::bothAddToTheLogAndClearEmptiesIt() {
  QFile::remove(logPath());
  Log window(catalogue_, logPath());
  window.loadFromFile();
  window.AppendLog(QStringLiteral("window 1"));
  runCli();
  window.AppendLog(QStringLiteral("window 2"));
  runCli();

  QStringList lines = fileLines();
  QCOMPARE(lines.size(), 8);
  QCOMPARE(lines.at(0), QStringLiteral("window 1"));
  verifyScanLines(lines, 1);
  QCOMPARE(lines.at(4), QStringLiteral("window 2"));
  verifyScanLines(lines, 5);

  window.clearLogfile();
  QCOMPARE(fileLines(), QStringList());
  runCli();
  window.AppendLog(QStringLiteral("window 3"));
  lines = fileLines();
  QCOMPARE(lines.size(), 4);
  verifyScanLines(lines, 0);
  QCOMPARE(lines.at(3), QStringLiteral("window 3"));
  QVERIFY(!window.LogNotSaved());
}

// While the window holds the log's lock the command line waits, and its lines follow once the
// window is done.
void TestCliLog::cliWaitsWhileTheWindowWrites() {
  QFile::remove(logPath());
  Log window(catalogue_, logPath());
  window.AppendLog(QStringLiteral("window 1"));

  QProcess p;
  {
    FileLock held(Log::lockPathFor(logPath()));
    QVERIFY(held.lock(std::chrono::milliseconds(0)));
    startCli(p);
    QVERIFY(p.waitForStarted());
    QVERIFY(!p.waitForFinished(1000));
    QCOMPARE(fileLines(), QStringList{"window 1"});
  }
  QVERIFY(p.waitForFinished(120000));
  QCOMPARE(p.exitCode(), 3);
  const QStringList lines = fileLines();
  QCOMPARE(lines.size(), 4);
  QCOMPARE(lines.at(0), QStringLiteral("window 1"));
  verifyScanLines(lines, 1);
}

QTEST_GUILESS_MAIN(TestCliLog)
#include "tst_clilog.moc"
