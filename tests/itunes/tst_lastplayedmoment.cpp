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
  void namesNothingForOtherTexts() {
    QVERIFY(!lastPlayedMoment(QString(), QLocale::c()).isValid());
    QVERIFY(!lastPlayedMoment(QStringLiteral("yesterday"), QLocale::c()).isValid());
  }
};

QTEST_GUILESS_MAIN(TestLastPlayedMoment)
#include "tst_lastplayedmoment.moc"
