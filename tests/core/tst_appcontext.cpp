/*
 * Tests application start-up from AppContext: the settings folder is created before settings are
 * read, and the run-state records start fresh. Log lines from an earlier start are loaded or
 * skipped as the caller asks, and a damaged settings file is reported through the scripted
 * prompter and the log. Every test builds its context in a new temporary folder with the fixed
 * program values from infoIn.
 */
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include "core/appcontext.h"
#include "support/scriptedprompter.h"

namespace {
// Fixed executable path, version and start time, so the derived file names and the program title
// are the same in every test.
AppInfo infoIn(const QString& configFolder) {
  return AppInfo::make(QStringLiteral("/opt/songlift/songlift"), configFolder, QStringLiteral("4.2.0.0"),
                       QDateTime(QDate(2010, 5, 6), QTime(7, 8, 9)));
}
}  // namespace

class TestAppContext : public QObject {
  Q_OBJECT

 private slots:
  void createsMissingSettingsFolderBeforeReadingSettings() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Neither the configuration folder nor its parent exists yet.
    const QString config = dir.filePath(QStringLiteral("home/.config"));
    ScriptedPrompter prompter;
    AppContext app(infoIn(config), prompter);
    QVERIFY(QFileInfo(app.info.settingsFolder).isDir());
    // The settings reader writes a fresh file when there is none: the folder was there in time.
    QVERIFY(QFileInfo::exists(app.info.settingsFile));
    QVERIFY(prompter.shown().isEmpty());
  }

  void startsWithTheRecordsOfAFreshRun() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ScriptedPrompter prompter;
    AppContext app(infoIn(dir.path()), prompter);
    QCOMPARE(app.state.iPodDrive, QStringLiteral("0"));
    QVERIFY(app.state.iPodSongs.isEmpty());
    QCOMPARE(app.state.ExampleSong.size(), 1);
    QCOMPARE(app.state.ExampleSong.first().FileName, makeExampleSong().FileName);
    QVERIFY(!app.state.CopyCancelRequested && !app.state.ImportCancelRequested && !app.state.AutoSyncActive);
    QCOMPARE(app.catalogue.text(Msg::ProgramNameAndVersion), QStringLiteral("Songlift 4.2"));
    QVERIFY(app.log.lines().isEmpty());
    // A fresh start writes no log file until something is logged.
    QVERIFY(!QFileInfo::exists(app.info.logFile));
  }

  void continuesTheLogOfAnEarlierStart_data() {
    QTest::addColumn<bool>("commandLine");
    QTest::newRow("window") << false;
    QTest::newRow("command line") << true;
  }

  // The window shows the old lines; the command line never reads them and only adds its own.
  void continuesTheLogOfAnEarlierStart() {
    QFETCH(bool, commandLine);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const AppInfo info = infoIn(dir.path());
    QVERIFY(QDir().mkpath(info.settingsFolder));
    QFile file(info.logFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QStringEncoder utf16(QStringConverter::Utf16LE);
    // The earlier log is written as UTF-16LE with a byte-order mark and CRLF line ends, with an
    // empty middle line that must come back as an empty string.
    file.write(QByteArray("\xFF\xFE", 2) + QByteArray(utf16.encode(QStringLiteral("first\r\n\r\nthird"))));
    file.close();

    ScriptedPrompter prompter;
    AppContext app(info, prompter, commandLine ? AppContext::OldLogLines::Skip : AppContext::OldLogLines::Load);
    const QStringList earlier{QStringLiteral("first"), QString(), QStringLiteral("third")};
    QCOMPARE(app.log.lines(), commandLine ? QStringList() : earlier);
    app.log.AppendLog(QStringLiteral("fourth"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file holds the old lines followed by the new one in both modes, so skipping only affects
    // what is loaded into memory, not what stays in the file.
    QCOMPARE(file.readAll(), Log::fileBytes(earlier + QStringList{QStringLiteral("fourth")}));
  }

  // The texts are loaded before the settings are read, so a damaged settings file at start-up is
  // reported in words, in the box and in the log.
  void damagedSettingsAtStartUpAreReportedInWords() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const AppInfo info = infoIn(dir.path());
    QVERIFY(QDir().mkpath(info.settingsFolder));
    QFile file(info.settingsFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The PlaylistPrefix value contains a non-numeric item, which makes reading the settings fail.
    file.write("[Config]\r\nPlaylistPrefix=65,x,\r\nINIVersion=4.2\r\n");
    file.close();

    ScriptedPrompter prompter;
    AppContext app(info, prompter);
    const QString message = QStringLiteral("Error when reading settings from file:\r\n") + info.settingsFile;
    QCOMPARE(prompter.shown().size(), 1);
    QCOMPARE(prompter.shown()[0].text, message);
    QCOMPARE(prompter.shown()[0].caption, QStringLiteral("Error"));
    // The log frames the two-line message with an empty line before and after it.
    QCOMPARE(app.log.lines(), QStringList({QString(), QStringLiteral("Error when reading settings from file:"),
                                           info.settingsFile, QString()}));
  }
};

QTEST_GUILESS_MAIN(TestAppContext)
#include "tst_appcontext.moc"
