// Several processes writing one log file at once, as the window and any number of command-line runs
// do. The test program starts copies of itself as the other writers.

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "core/catalogue.h"
#include "core/log.h"

namespace {

constexpr const char* kWriterVariable = "SONGLIFT_TEST_LOG_WRITER";
constexpr int kRecordsPerWriter = 300;

// Line i of writer name; every fifth record is two lines, which must stay together.
QString recordOf(const QString& name, int i) {
  const QString head = name + QLatin1Char(' ') + QString::number(i);
  return i % 5 == 0 ? head + QStringLiteral("\r\n") + head + QStringLiteral(" more") : head;
}

// A writer: loads the log as a start-up does, waits for the starting signal (a file), appends its
// records and ends. Its exit code says whether every line reached the file.
int runWriter(const QString& spec) {
  const QStringList parts = spec.split(QLatin1Char('|'));
  if (parts.size() != 3) return 2;
  const QString& logPath = parts.at(0);
  const QString& name = parts.at(1);
  const QString& startSignal = parts.at(2);
  Catalogue catalogue;
  catalogue.load(QStringLiteral("ENG"), QStringLiteral("4.2"));
  Log log(catalogue, logPath);
  log.loadFromFile();
  if (name == QLatin1String("clear")) {
    log.clearLogfile();
    return log.lines().isEmpty() ? 0 : 1;
  }
  for (int waited = 0; !QFile::exists(startSignal); ++waited) {
    if (waited > 30000) return 3;
    QThread::msleep(1);
  }
  for (int i = 0; i < kRecordsPerWriter; ++i) log.AppendLog(recordOf(name, i));
  return log.LogNotSaved() ? 1 : 0;
}

QStringList fileLines(const QString& path, QString* problem) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    *problem = QStringLiteral("unreadable");
    return {};
  }
  const QByteArray bytes = f.readAll();
  if (!bytes.startsWith("\xFF\xFE") || bytes.size() % 2 != 0) {
    *problem = QStringLiteral("not UTF-16 LE with its mark");
    return {};
  }
  QStringDecoder utf16(QStringConverter::Utf16LE);
  const QString text = utf16.decode(QByteArrayView(bytes).sliced(2));
  if (text.endsWith(QStringLiteral("\r\n"))) *problem = QStringLiteral("line break after the last line");
  if (text.isEmpty()) return {};
  return text.split(QStringLiteral("\r\n"));
}

}  // namespace

class TestLogSharing : public QObject {
  Q_OBJECT

 private slots:
  void writersAtOnceLoseAndSplitNothing();
  void clearInAnotherProcessEmptiesTheFileForAll();
};

// Four other processes and this one append at the same time. Every record ends up in the file
// exactly once, whole, and in each writer's own order, after the lines that were there before.
void TestLogSharing::writersAtOnceLoseAndSplitNothing() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("songlift4.log"));
  const QString startSignal = dir.filePath(QStringLiteral("go"));
  Catalogue catalogue;
  catalogue.load(QStringLiteral("ENG"), QStringLiteral("4.2"));
  Log own(catalogue, path);
  own.AppendLog(QStringLiteral("earlier"));

  const QStringList names{"w1", "w2", "w3", "w4"};
  std::vector<std::unique_ptr<QProcess>> writers;
  for (const QString& name : names) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kWriterVariable), path + QLatin1Char('|') + name + QLatin1Char('|') + startSignal);
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(p->waitForStarted());
    writers.push_back(std::move(p));
  }
  // Each writer has read the log before any of them writes.
  QThread::msleep(500);
  {
    QFile go(startSignal);
    QVERIFY(go.open(QIODevice::WriteOnly));
  }
  for (int i = 0; i < kRecordsPerWriter; ++i) own.AppendLog(recordOf(QStringLiteral("w0"), i));
  for (auto& p : writers) {
    QVERIFY(p->waitForFinished(300000));
    QCOMPARE(p->exitStatus(), QProcess::NormalExit);
    QCOMPARE(p->exitCode(), 0);
  }
  QVERIFY(!own.LogNotSaved());

  QString problem;
  const QStringList lines = fileLines(path, &problem);
  QVERIFY2(problem.isEmpty(), qPrintable(problem));
  QCOMPARE(lines.value(0), QStringLiteral("earlier"));
  const QRegularExpression form(QStringLiteral("^(w[0-4]) (\\d+)( more)?$"));
  QHash<QString, int> next;
  for (qsizetype k = 1; k < lines.size(); ++k) {
    const QRegularExpressionMatch m = form.match(lines.at(k));
    QVERIFY2(m.hasMatch(), qPrintable(QStringLiteral("line %1 is split or merged: %2").arg(k).arg(lines.at(k))));
    const QString name = m.captured(1);
    const int i = m.captured(2).toInt();
    if (m.hasCaptured(3)) {
      QCOMPARE(lines.at(k - 1), name + QLatin1Char(' ') + QString::number(i));
      continue;
    }
    QCOMPARE(i, next.value(name));
    next[name] = i + 1;
    if (i % 5 == 0) QCOMPARE(lines.value(k + 1), lines.at(k) + QStringLiteral(" more"));
  }
  for (const QString& name : names + QStringList{"w0"}) QCOMPARE(next.value(name), kRecordsPerWriter);
  QCOMPARE(lines.size(), 1 + 5 * (kRecordsPerWriter + kRecordsPerWriter / 5));
}

// "Clear Logfile" in one process empties the file; a process that still shows the old lines adds
// only its new ones after that and does not bring the cleared lines back.
void TestLogSharing::clearInAnotherProcessEmptiesTheFileForAll() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("songlift4.log"));
  Catalogue catalogue;
  catalogue.load(QStringLiteral("ENG"), QStringLiteral("4.2"));
  Log own(catalogue, path);
  own.AppendLog(QStringLiteral("before 1"));
  own.AppendLog(QStringLiteral("before 2"));

  QProcess clearing;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(kWriterVariable), path + QStringLiteral("|clear|"));
  clearing.setProcessEnvironment(env);
  clearing.setProcessChannelMode(QProcess::ForwardedChannels);
  clearing.start(QCoreApplication::applicationFilePath(), {});
  QVERIFY(clearing.waitForFinished(120000));
  QCOMPARE(clearing.exitCode(), 0);
  QString problem;
  QCOMPARE(fileLines(path, &problem), QStringList());

  own.AppendLog(QStringLiteral("after"));
  QCOMPARE(fileLines(path, &problem), QStringList{"after"});
  QVERIFY2(problem.isEmpty(), qPrintable(problem));
  QCOMPARE(own.lines(), (QStringList{"before 1", "before 2", "after"}));
}

int main(int argc, char** argv) {
  const QByteArray writer = qgetenv(kWriterVariable);
  if (!writer.isEmpty()) {
    QCoreApplication app(argc, argv);
    return runWriter(QString::fromLocal8Bit(writer));
  }
  QCoreApplication app(argc, argv);
  TestLogSharing test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_logsharing.moc"
