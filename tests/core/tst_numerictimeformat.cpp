// Times written without Qt's general formatter must read exactly as QLocale writes them.

#include <QTest>

#include "core/datetimetext.h"
#include "core/numerictimeformat.h"

namespace {
// Every 61st second of a day, so each hour, minute and second value comes up.
QList<QTime> sampleTimes() {
  // Sixty-one shares no factor with sixty, so the steps visit every second and minute value. The
  // last step lands at 86376 s, which is 23:59:36, so 23:59:59 is added to reach the day's final
  // second.
  QList<QTime> times;
  for (int s = 0; s < 86400; s += 61) times.append(QTime(0, 0).addSecs(s));
  times.append(QTime(23, 59, 59));
  return times;
}
}  // namespace

class TestNumericTimeFormat : public QObject {
  Q_OBJECT

 private slots:
  // Each row pairs a locale name with a format string and says whether NumericTimeFormat must
  // accept it. The rows with milliseconds (zzz) and a zone (t) are the ones expected to be
  // refused.
  void formats_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("usable");
    QTest::newRow("24-hour") << "de_DE"
                             << "HH:mm:ss" << true;
    QTest::newRow("12-hour upper") << "en_US"
                                   << "h:mm:ss AP" << true;
    QTest::newRow("12-hour lower, padded") << "en_US"
                                           << "hh:mm:ss ap" << true;
    QTest::newRow("marker as the locale writes it") << "en_US"
                                                    << "h:mm Ap" << true;
    QTest::newRow("short marker") << "en_US"
                                  << "h:mm a" << true;
    QTest::newRow("H with a marker stays 24-hour") << "en_US"
                                                   << "H:mm AP" << true;
    QTest::newRow("quoted text and quote") << "de_DE"
                                           << "H.mm' Uhr '''ss" << true;
    QTest::newRow("long runs") << "C"
                               << "hhh:mmm" << true;
    QTest::newRow("other digits") << "ar_EG"
                                  << "HH:mm:ss" << true;
    QTest::newRow("milliseconds") << "C"
                                  << "HH:mm:ss.zzz" << false;
    QTest::newRow("zone") << "C"
                          << "HH:mm t" << false;
  }
  // Only the usable flag is checked for refused formats. For accepted ones, every sample time must
  // come out byte for byte as QLocale::toString writes it for the same locale and format.
  void formats() {
    QFETCH(QString, locale);
    QFETCH(QString, format);
    QFETCH(bool, usable);
    const QLocale l(locale);
    const NumericTimeFormat numeric(l, format);
    QCOMPARE(numeric.usable(), usable);
    if (!usable) return;
    for (const QTime& time : sampleTimes()) {
      QString text;
      // The output goes into an empty string, so the comparison below covers all the appended
      // text.
      numeric.appendTo(text, time);
      QCOMPARE(text, l.toString(time, format));
    }
  }

  void everyLocalesLongTime() {
    // Where the locale's own long time is taken, it reads as QLocale writes it, all day long.
    const QList<QTime> times = sampleTimes();
    // Counts the locales that take the fast path, for the final check. With 600 locales, for
    // example, at least 301 must be usable.
    int usable = 0;
    const QList<QLocale> locales =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    for (const QLocale& l : locales) {
      // The locale's own long time format without the zone is the input, so any locale may be
      // skipped but none may be accepted and then differ.
      const QString format = longTimeFormatWithoutZone(l);
      const NumericTimeFormat numeric(l, format);
      if (!numeric.usable()) continue;
      ++usable;
      for (const QTime& time : times) {
        QString text;
        numeric.appendTo(text, time);
        QVERIFY2(text == l.toString(time, format), qPrintable(l.name() + QLatin1String(": ") + text));
      }
    }
    // Most locales write numeric times; they all take the fast way.
    QVERIFY2(usable > locales.size() / 2, qPrintable(QString::number(usable)));
  }
};

QTEST_GUILESS_MAIN(TestNumericTimeFormat)
#include "tst_numerictimeformat.moc"
