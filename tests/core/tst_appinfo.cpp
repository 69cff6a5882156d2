/*
 * Tests the values AppInfo derives from the executable path, the configuration folder, the version
 * text and the start time. These include the shortened version, the settings, log and shipped file
 * paths, the help file name and the playlist name stem. The free functions shortenVersion,
 * buildVersionText and playlistNameStem are also tested directly.
 */
#include <QRegularExpression>
#include <QTest>

#include "core/appinfo.h"

class TestAppInfo : public QObject {
  Q_OBJECT

 private slots:
  void shortenVersion_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two trailing zeros") << "4.2.0.0"
                                        << "4.2";
    QTest::newRow("keeps major.minor") << "4.0.0.0"
                                       << "4.0";
    QTest::newRow("one trailing zero") << "4.2.1.0"
                                       << "4.2.1";
    QTest::newRow("no trailing zero") << "4.0.0.1"
                                      << "4.0.0.1";
    QTest::newRow("zero inside kept") << "4.0.1.0"
                                      << "4.0.1";
    QTest::newRow("all zero") << "0.0.0.0"
                              << "0.0";
    QTest::newRow("ten is not zero") << "4.2.10.10"
                                     << "4.2.10.10";
    QTest::newRow("double zero is not zero") << "4.2.0.00"
                                             << "4.2.0.00";
    QTest::newRow("two parts") << "4.2"
                               << "?";
    QTest::newRow("three parts") << "4.2.0"
                                 << "?";
    QTest::newRow("five parts") << "1.2.3.4.5"
                                << "?";
    QTest::newRow("empty") << ""
                           << "?";
  }
  void shortenVersion() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(::shortenVersion(text), expected);
  }

  void buildVersionHasFourNumbers() {
    QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$")).match(buildVersionText()).hasMatch());
  }

  void valuesOfARun() {
    const QDateTime start(QDate(2008, 7, 5), QTime(21, 3, 7));
    const AppInfo info = AppInfo::make(QStringLiteral("/opt/song.lift/songlift"), QStringLiteral("/home/u/.config"),
                                       QStringLiteral("4.0.0.0"), start);
    QCOMPARE(info.programName, QStringLiteral("Songlift"));
    QCOMPARE(info.versionText, QStringLiteral("4.0"));
    QCOMPARE(info.applicationTitle, QStringLiteral("Songlift 4.0"));
    // The program folder ends at the last slash, so the dot inside "song.lift" is left alone.
    QCOMPARE(info.programFolder, QStringLiteral("/opt/song.lift/"));
    QCOMPARE(info.settingsFolder, QStringLiteral("/home/u/.config/Songlift4"));
    QCOMPARE(info.settingsFile, QStringLiteral("/home/u/.config/Songlift4/songlift4.ini"));
    QCOMPARE(info.logFile, QStringLiteral("/home/u/.config/Songlift4/songlift4.log"));
    QCOMPARE(info.shippedFolder, QStringLiteral("/opt/song.lift/"));
    QCOMPARE(info.readMeFile, QStringLiteral("/opt/song.lift/ReadMe.rtf"));
    QCOMPARE(info.licenceFile, QStringLiteral("/opt/song.lift/License.rtf"));
    QCOMPARE(info.helpFile, QStringLiteral("/opt/song.lift/songlift.html"));
    QCOMPARE(info.playlistNameStem, QStringLiteral("Songlift_07_05_2008_21_03_07"));
    QCOMPARE(info.iPodFolderSuffix, QStringLiteral("/iPod_Control/iTunes/"));
  }

  void withoutVersionTheTitleSaysSo() {
    const AppInfo info = AppInfo::make(QStringLiteral("/opt/songlift"), QStringLiteral("/c"), QString(), {});
    QCOMPARE(info.applicationTitle, QStringLiteral("Songlift ?"));
  }

  void withoutConfigFolderThePathsStartEmpty() {
    const AppInfo info = AppInfo::make(QStringLiteral("/opt/songlift"), QString(), QStringLiteral("4.2.0.0"), {});
    // With no configuration folder the settings folder is appended to an empty string, so the path
    // starts at the root.
    QCOMPARE(info.settingsFile, QStringLiteral("/Songlift4/songlift4.ini"));
  }

  void helpFileReplacesTheExtension_data() {
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("helpFile");
    QTest::newRow("no extension") << "/opt/songlift"
                                  << "/opt/songlift.html";
    QTest::newRow("exe") << "/opt/Songlift.exe"
                         << "/opt/Songlift.html";
    // Only the text after the last dot is replaced; a name without a dot gets ".html" added.
    QTest::newRow("last extension only") << "/opt/song.lift.bin"
                                         << "/opt/song.lift.html";
  }
  void helpFileReplacesTheExtension() {
    QFETCH(QString, executable);
    QFETCH(QString, helpFile);
    QCOMPARE(AppInfo::make(executable, QStringLiteral("/c"), QStringLiteral("4.2.0.0"), {}).helpFile, helpFile);
  }

  void playlistNameStem_data() {
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QString>("stem");
    // The stem is month, day, year, hour, minute and second, each zero-padded to two digits, on a
    // 24-hour clock.
    QTest::newRow("small numbers padded")
        << QDateTime(QDate(2009, 1, 2), QTime(3, 4, 5)) << "Songlift_01_02_2009_03_04_05";
    QTest::newRow("24-hour clock") << QDateTime(QDate(2010, 12, 31), QTime(23, 59, 58))
                                   << "Songlift_12_31_2010_23_59_58";
    QTest::newRow("midnight") << QDateTime(QDate(2010, 6, 15), QTime(0, 0)) << "Songlift_06_15_2010_00_00_00";
  }
  void playlistNameStem() {
    QFETCH(QDateTime, start);
    QFETCH(QString, stem);
    QCOMPARE(::playlistNameStem(start), stem);
    // The stem is digits and underscores whatever the user's locale.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    QCOMPARE(::playlistNameStem(start), stem);
    // Restores the C locale so the next data row and later tests are not affected.
    QLocale::setDefault(QLocale::c());
  }
};

QTEST_GUILESS_MAIN(TestAppInfo)
#include "tst_appinfo.moc"
