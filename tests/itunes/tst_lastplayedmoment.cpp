#include <QTest>

#include "ipod/fieldrendering.h"
#include "itunes/lastplayedmoment.h"

namespace {
quint32 macSecondsOf(const QDateTime& wallClock) {
  // The device counts wall-clock seconds from 1904 without any zone.
  const QDateTime utc(wallClock.date(), wallClock.time(), Qt::UTC);
  return quint32(utc.toSecsSinceEpoch() + 2082844800LL);
}
}  // namespace

class TestLastPlayedMoment : public QObject {
  Q_OBJECT
 private slots:
  void readsBackWhatTheLoadWrote_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDateTime>("played");
    const QDateTime evening(QDate(2008, 7, 5), QTime(21, 3, 7));
    const QDateTime midnight(QDate(2012, 2, 29), QTime(0, 0));
    const QDateTime morning(QDate(1999, 12, 31), QTime(9, 59, 59));
    for (const char* locale : {"C", "de_DE", "en_US", "fr_FR", "ja_JP"}) {
      QTest::addRow("%s evening", locale) << QString::fromLatin1(locale) << evening;
      QTest::addRow("%s midnight", locale) << QString::fromLatin1(locale) << midnight;
      QTest::addRow("%s morning", locale) << QString::fromLatin1(locale) << morning;
    }
  }
  void readsBackWhatTheLoadWrote() {
    QFETCH(QString, locale);
    QFETCH(QDateTime, played);
    const QLocale l(locale);
    const QString text = FieldRenderer(l).LastPlayed(macSecondsOf(played));
    QVERIFY(!text.isEmpty());
    const QDateTime read = lastPlayedMoment(text, l);
    QCOMPARE(read.date(), played.date());
    QCOMPARE(read.time(), played.time());
    // A wall-clock time of this machine's zone, as the library keeps the moments it is given.
    QCOMPARE(read.timeSpec(), Qt::LocalTime);
  }
  // Wall-clock times the zone's own clocks skip or repeat: a gap moves forward by its length, a
  // repeated time takes its later moment, and every other time is the one moment it names.
  void readsTimesTheZoneSkipsOrRepeats_data() {
    QTest::addColumn<QByteArray>("zone");
    // Both in UTC: the wall clock as the device kept it (no zone can hold a skipped time), and the
    // moment it names.
    QTest::addColumn<QDateTime>("played");
    QTest::addColumn<QDateTime>("moment");
    const auto at = [](int y, int mo, int d, int h, int mi) {
      return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
    };
    QTest::newRow("New York, spring gap")
        << QByteArray("America/New_York") << at(2008, 3, 9, 2, 30) << at(2008, 3, 9, 7, 30);
    QTest::newRow("New York, start of the gap")
        << QByteArray("America/New_York") << at(2008, 3, 9, 2, 0) << at(2008, 3, 9, 7, 0);
    QTest::newRow("New York, after the gap")
        << QByteArray("America/New_York") << at(2008, 3, 9, 3, 30) << at(2008, 3, 9, 7, 30);
    QTest::newRow("New York, autumn repeat")
        << QByteArray("America/New_York") << at(2008, 11, 2, 1, 30) << at(2008, 11, 2, 6, 30);
    QTest::newRow("New York, summer") << QByteArray("America/New_York") << at(2008, 7, 4, 21, 15)
                                      << at(2008, 7, 5, 1, 15);
    QTest::newRow("Berlin, spring gap") << QByteArray("Europe/Berlin") << at(2010, 3, 28, 2, 45)
                                        << at(2010, 3, 28, 1, 45);
    QTest::newRow("Berlin, autumn repeat")
        << QByteArray("Europe/Berlin") << at(2010, 10, 31, 2, 15) << at(2010, 10, 31, 1, 15);
    // South of the equator summer time begins in September.
    QTest::newRow("Chatham, spring gap") << QByteArray("Pacific/Chatham") << at(2008, 9, 28, 3, 0)
                                         << at(2008, 9, 27, 14, 15);
    QTest::newRow("Chatham, autumn repeat")
        << QByteArray("Pacific/Chatham") << at(2009, 4, 5, 3, 0) << at(2009, 4, 4, 14, 15);
    QTest::newRow("Kathmandu, +5:45") << QByteArray("Asia/Kathmandu") << at(2008, 3, 9, 2, 30)
                                      << at(2008, 3, 8, 20, 45);
    // The zone moved from +5:30 to +5:45 at the start of 1986: a gap of a quarter hour.
    QTest::newRow("Kathmandu, quarter-hour gap")
        << QByteArray("Asia/Kathmandu") << at(1986, 1, 1, 0, 10) << at(1985, 12, 31, 18, 40);
    QTest::newRow("Tokyo, no summer time")
        << QByteArray("Asia/Tokyo") << at(2008, 3, 9, 2, 30) << at(2008, 3, 8, 17, 30);
    QTest::newRow("UTC") << QByteArray("UTC") << at(2008, 3, 9, 2, 30) << at(2008, 3, 9, 2, 30);
  }
  void readsTimesTheZoneSkipsOrRepeats() {
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, played);
    QFETCH(QDateTime, moment);
    const QTimeZone timeZone(zone);
    if (!timeZone.isValid()) QSKIP("The system has no data for this zone.");
    const QLocale l(QLocale::German);
    const QString text = FieldRenderer(l).LastPlayed(macSecondsOf(played));
    const QDateTime read = lastPlayedMoment(text, l, timeZone);
    QVERIFY2(read.isValid(), qPrintable(text));
    QCOMPARE(read.toUTC(), moment);
    QCOMPARE(wallClockMoment(played.date(), played.time(), timeZone), moment.toMSecsSinceEpoch());
    // The tests run in Pacific/Chatham: there the machine's own zone gives the same moments.
    if (zone == QTimeZone::systemTimeZoneId()) QCOMPARE(lastPlayedMoment(text, l).toUTC(), moment);
  }
  // The reader a run keeps for all its songs gives for every text what the text alone gives,
  // whatever it read before: the same day at other times, a text seen twice, a skipped hour of the
  // machine's zone, texts that name nothing.
  void oneReaderReadsEveryTextAsAlone() {
    const QLocale l(QLocale::German);
    const FieldRenderer renderer(l);
    QStringList texts;
    for (const QDateTime& played :
         {QDateTime(QDate(2008, 9, 28), QTime(1, 30)), QDateTime(QDate(2008, 9, 28), QTime(3, 0)),
          QDateTime(QDate(2008, 9, 28), QTime(23, 59, 59)), QDateTime(QDate(2008, 9, 27), QTime(0, 0)),
          QDateTime(QDate(1999, 12, 31), QTime(9, 59, 59))})
      texts << renderer.LastPlayed(macSecondsOf(played));
    texts << texts.first() << QStringLiteral("yesterday") << QString() << texts.at(1);
    LastPlayedReader reader(l);
    for (const QString& text : texts) {
      const QDateTime alone = lastPlayedMoment(text, l);
      QCOMPARE(reader.moment(text), alone);
      const std::optional<qint64> msecs = reader.msecsSinceEpoch(text);
      QCOMPARE(msecs.has_value(), alone.isValid());
      if (msecs) QCOMPARE(*msecs, alone.toMSecsSinceEpoch());
    }
  }
  void namesNothingForOtherTexts() {
    QVERIFY(!lastPlayedMoment(QString(), QLocale::c()).isValid());
    QVERIFY(!lastPlayedMoment(QStringLiteral("yesterday"), QLocale::c()).isValid());
  }
};

QTEST_GUILESS_MAIN(TestLastPlayedMoment)
#include "tst_lastplayedmoment.moc"
