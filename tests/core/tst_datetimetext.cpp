/*
 * Checks the date and time text helpers: withoutTimeZone removes zone tokens from a time format,
 * and withFourDigitYear widens the year field of a date format. DateTimeRenderer and
 * renderDateTime print a date and time, and can leave out midnight. dateTimeText follows the
 * default locale and the local zone. The test case sets TZ for the whole run and resets the
 * default locale after each test.
 */
#include <QTest>

#include "core/datetimetext.h"

class TestDateTimeText : public QObject {
  Q_OBJECT

 private slots:
  // The rendering takes wall-clock values and must not depend on the machine's zone: run in one far
  // from UTC, whatever the machine is set to.
  void initTestCase() {
    // St. John's has a half-hour offset, which shows any hidden use of the machine's zone.
    qputenv("TZ", "America/St_Johns");
    // Confirms that the TZ change took effect: in summer, St. John's is 2.5 hours, or 9000
    // seconds, behind UTC.
    QCOMPARE(QDateTime(QDate(2008, 7, 27), QTime(12, 0)).offsetFromUtc(), -(2 * 3600 + 1800));
  }
  // Tests that change QLocale::setDefault must not leak it into later tests.
  void cleanup() { QLocale::setDefault(QLocale::c()); }

  void withoutTimeZone_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("after a blank") << "h:mm:ss AP t"
                                   << "h:mm:ss AP";
    QTest::newRow("24 hours") << "HH:mm:ss t"
                              << "HH:mm:ss";
    QTest::newRow("in front") << "t HH:mm:ss"
                              << "HH:mm:ss";
    QTest::newRow("in brackets") << "HH:mm:ss (t)"
                                 << "HH:mm:ss";
    QTest::newRow("in square brackets") << "APh:mm:ss [t]"
                                        << "APh:mm:ss";
    QTest::newRow("after a comma") << "h:mm:ss AP, t"
                                   << "h:mm:ss AP";
    // Any run of t is removed, together with its separating blank.
    QTest::newRow("long zone name") << "HH:mm:ss tttt"
                                    << "HH:mm:ss";
    // A t inside quotes is literal text and stays; only the bare token goes.
    QTest::newRow("quoted t stays") << "H 'h' mm 'min' ss 's' t"
                                    << "H 'h' mm 'min' ss 's'";
    QTest::newRow("quoted word with t") << "'kl'. HH:mm:ss t 'Uhrzeit'"
                                        << "'kl'. HH:mm:ss 'Uhrzeit'";
    QTest::newRow("no zone") << "HH:mm:ss"
                             << "HH:mm:ss";
  }
  void withoutTimeZone() {
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(::withoutTimeZone(format), expected);
  }

  void withFourDigitYear_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("German") << "dd.MM.yy"
                            << "dd.MM.yyyy";
    QTest::newRow("US") << "M/d/yy"
                        << "M/d/yyyy";
    QTest::newRow("already four") << "d MMM yyyy"
                                  << "d MMM yyyy";
    QTest::newRow("year first") << "yy-MM-dd"
                                << "yyyy-MM-dd";
    // A lone y also becomes yyyy.
    QTest::newRow("one y") << "d.M.y"
                           << "d.M.yyyy";
    QTest::newRow("quoted y stays") << "'y'yy dd"
                                    << "'y'yyyy dd";
    // '' is an escaped apostrophe, not the start of a quote, so the yy after it is still widened.
    QTest::newRow("escaped quote") << "dd''yy"
                                   << "dd''yyyy";
    QTest::newRow("no year") << "dd.MM."
                             << "dd.MM.";
  }
  void withFourDigitYear() {
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(::withFourDigitYear(format), expected);
  }

  void fourDigitYearsInEveryLocale() {
    // Whatever a locale's short date looks like, the year comes out whole.
    for (const QLocale& locale :
         QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
      const QString text = DateTimeRenderer(locale, shortDateFormatWithFourDigitYear(locale))
                               .render(QDate(2106, 2, 7), QTime(0, 0), true);
      // toString of an int groups digits in some locales, so the group separator is removed before
      // searching for the year.
      QVERIFY2(text.contains(locale.toString(2106).remove(locale.groupSeparator())),
               qPrintable(locale.name() + QLatin1String(": ") + text));
    }
  }

  void renderDateTime_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<bool>("omitMidnight");
    QTest::addColumn<QString>("expected");
    const QTime morning(10, 40, 0);
    QTest::newRow("en_US") << "en_US" << morning << false << "7/27/08 10:40:00 AM";
    QTest::newRow("de_DE") << "de_DE" << morning << false << "27.07.08 10:40:00";
    QTest::newRow("de_DE evening") << "de_DE" << QTime(22, 5, 9) << true << "27.07.08 22:05:09";
    // Exactly 00:00:00 with omitMidnight prints the date alone; one second later the time comes
    // back.
    QTest::newRow("midnight omitted") << "de_DE" << QTime(0, 0) << true << "27.07.08";
    QTest::newRow("midnight shown") << "de_DE" << QTime(0, 0) << false << "27.07.08 00:00:00";
    QTest::newRow("second after midnight") << "de_DE" << QTime(0, 0, 1) << true << "27.07.08 00:00:01";
  }
  void renderDateTime() {
    QFETCH(QString, locale);
    QFETCH(QTime, time);
    QFETCH(bool, omitMidnight);
    QFETCH(QString, expected);
    QCOMPARE(::renderDateTime(QDate(2008, 7, 27), time, omitMidnight, QLocale(locale)), expected);
  }

  void dateTimeTextFollowsTheDefaultLocale() {
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    const QDateTime moment(QDate(2010, 3, 4), QTime(17, 8, 9));
    QCOMPARE(dateTimeText(moment), QStringLiteral("04.03.10 17:08:09"));
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    // The same moment follows the new default locale: a 12-hour clock with AM/PM.
    QCOMPARE(dateTimeText(moment), QStringLiteral("3/4/10 5:08:09 PM"));
  }

  // Log lines name the moment in the user's own zone, the date included.
  void dateTimeTextShowsLocalTime_data() {
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("text");
    // A UTC moment; each row gives the wall clock of that moment in its zone.
    const QDateTime utc(QDate(2010, 3, 4), QTime(17, 8, 9), Qt::UTC);
    QTest::newRow("UTC") << QByteArray("UTC") << utc << "04.03.10 17:08:09";
    QTest::newRow("Berlin, winter") << QByteArray("Europe/Berlin") << utc << "04.03.10 18:08:09";
    // Four months later daylight time applies, +2, so 17:08 UTC reads 19:08.
    QTest::newRow("Berlin, summer") << QByteArray("Europe/Berlin") << utc.addMonths(4) << "04.07.10 19:08:09";
    QTest::newRow("St. John's, half an hour") << QByteArray("America/St_Johns") << utc << "04.03.10 13:38:09";
    // +13:45 at that time of year turns 17:08:09 UTC into 06:53:09 of the next day.
    QTest::newRow("Chatham, next day") << QByteArray("Pacific/Chatham") << utc << "05.03.10 06:53:09";
    // A local time is not shifted: it already carries its wall-clock value.
    QTest::newRow("already local") << QByteArray("Pacific/Chatham") << QDateTime(QDate(2010, 3, 4), QTime(17, 8, 9))
                                   << "04.03.10 17:08:09";
  }
  void dateTimeTextShowsLocalTime() {
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, moment);
    const QByteArray savedZone = qgetenv("TZ");
    qputenv("TZ", zone);
    const QString text = dateTimeText(moment, QLocale(QStringLiteral("de_DE")));
    // isNull tells an unset TZ from an empty one, so the process environment is put back as it
    // was.
    savedZone.isNull() ? qunsetenv("TZ") : qputenv("TZ", savedZone);
    // QTEST compares with the row's "text" column.
    QTEST(text, "text");
  }
};

QTEST_GUILESS_MAIN(TestDateTimeText)
#include "tst_datetimetext.moc"
