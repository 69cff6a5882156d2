// What a song the library already holds takes from the iPod: each value only when it is newer
// there, and only as the import settings allow.

#include <QTest>

#include "core/settings.h"
#include "core/songmodel.h"
#include "itunes/foundsongupdate.h"

class TestFoundSongUpdate : public QObject {
  Q_OBJECT

 private slots:
  // The iPod dates in the rows are German texts such as "06.05.2010 14:13:20" for 6 May 2010, so
  // reading them needs the German default locale. cleanupTestCase restores C.
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
  void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }
  void rules_data();
  void rules();
};

// Per the rows, a value is taken only when the iPod has more plays, a later date, or a nonzero
// rating that differs from the library's, even a lower one. A rating of 0 on the iPod is not
// taken. An empty settingsOff keeps all three imports on.
void TestFoundSongUpdate::rules_data() {
  QTest::addColumn<qint32>("iPodCount");
  QTest::addColumn<int>("iPodRating");
  QTest::addColumn<QString>("iPodPlayed");  // as the load renders it
  QTest::addColumn<int>("libraryCount");
  QTest::addColumn<int>("libraryRating");
  QTest::addColumn<QDateTime>("libraryPlayed");
  QTest::addColumn<QString>("settingsOff");  // "count", "rating", "date"
  QTest::addColumn<int>("wantCount");        // -1: left alone
  QTest::addColumn<int>("wantRating");
  QTest::addColumn<QDateTime>("wantPlayed");  // invalid: left alone
  const QDateTime may(QDate(2010, 5, 6), QTime(14, 13, 20));
  const QDateTime july(QDate(2008, 7, 27), QTime(10, 40));
  const QString mayText = QStringLiteral("06.05.2010 14:13:20");
  QTest::newRow("everything newer on the iPod") << 9 << 80 << mayText << 4 << 60 << july << "" << 9 << 80 << may;
  QTest::newRow("never in the library") << 1 << 20 << mayText << 0 << 0 << QDateTime() << "" << 1 << 20 << may;
  QTest::newRow("library ahead") << 3 << 0 << QStringLiteral("27.07.2008 10:40:00") << 5 << 60 << may << "" << -1 << -1
                                 << QDateTime();
  QTest::newRow("equal") << 5 << 60 << mayText << 5 << 60 << may << "" << -1 << -1 << QDateTime();
  QTest::newRow("rating taken back to 0 on the iPod")
      << 5 << 0 << QString() << 5 << 60 << may << "" << -1 << -1 << QDateTime();
  QTest::newRow("lower rating on the iPod") << 5 << 20 << QString() << 5 << 60 << may << "" << -1 << 20 << QDateTime();
  QTest::newRow("no play counts") << 9 << 80 << mayText << 4 << 60 << july << "count" << -1 << 80 << may;
  QTest::newRow("no ratings") << 9 << 80 << mayText << 4 << 60 << july << "rating" << 9 << -1 << may;
  QTest::newRow("no dates") << 9 << 80 << mayText << 4 << 60 << july << "date" << 9 << 80 << QDateTime();
  // A text that parses to no date yields no date; with equal zero counts and ratings nothing
  // changes.
  QTest::newRow("a date that is no date")
      << 0 << 0 << QStringLiteral("someday") << 0 << 0 << july << "" << -1 << -1 << QDateTime();
}

void TestFoundSongUpdate::rules() {
  QFETCH(qint32, iPodCount);
  QFETCH(int, iPodRating);
  QFETCH(QString, iPodPlayed);
  QFETCH(int, libraryCount);
  QFETCH(int, libraryRating);
  QFETCH(QDateTime, libraryPlayed);
  QFETCH(QString, settingsOff);
  QFETCH(int, wantCount);
  QFETCH(int, wantRating);
  QFETCH(QDateTime, wantPlayed);
  TSingleSongInfo song;
  song.PlayCount = iPodCount;
  song.Rating = quint8(iPodRating);
  song.LastPlayed = iPodPlayed;
  LibraryTrack track;
  track.playedCount = libraryCount;
  track.rating = libraryRating;
  track.playedDate = libraryPlayed;
  SettingsValues settings;
  // Each import is switched off only when settingsOff names its field.
  settings.ImportPlayCount = settingsOff != u"count";
  settings.ImportRating = settingsOff != u"rating";
  settings.ImportLastPlayed = settingsOff != u"date";
  const FoundSongUpdate update = FoundSongUpdateFor(song, track, settings);
  QCOMPARE(update.playCount.value_or(-1), wantCount);
  QCOMPARE(update.rating.value_or(-1), wantRating);
  QCOMPARE(update.playedDate.value_or(QDateTime()), wantPlayed);
  // isEmpty must hold exactly when none of the three values is set.
  QCOMPARE(update.isEmpty(), wantCount < 0 && wantRating < 0 && !wantPlayed.isValid());
}

QTEST_GUILESS_MAIN(TestFoundSongUpdate)
#include "tst_foundsongupdate.moc"
