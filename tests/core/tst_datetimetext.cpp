#include <QTest>

#include "core/datetimetext.h"

class TestDateTimeText : public QObject {
  Q_OBJECT

 private slots:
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
    QTest::newRow("long zone name") << "HH:mm:ss tttt"
                                    << "HH:mm:ss";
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
    QTest::newRow("one y") << "d.M.y"
                           << "d.M.yyyy";
    QTest::newRow("quoted y stays") << "'y'yy dd"
                                    << "'y'yyyy dd";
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
    QCOMPARE(dateTimeText(moment), QStringLiteral("3/4/10 5:08:09 PM"));
  }

  void dateTimeTextShowsLocalTime() {
    const QByteArray savedZone = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    const QDateTime utc(QDate(2010, 3, 4), QTime(17, 8, 9), Qt::UTC);
    const QString text = dateTimeText(utc, QLocale(QStringLiteral("de_DE")));
    savedZone.isNull() ? qunsetenv("TZ") : qputenv("TZ", savedZone);
    QCOMPARE(text, QStringLiteral("04.03.10 18:08:09"));
  }
};

QTEST_GUILESS_MAIN(TestDateTimeText)
#include "tst_datetimetext.moc"
