#include <QDate>
#include <QTest>
#include <QTime>

#include "browser/datetextparser.h"
#include "ipod/fieldrendering.h"

namespace {
double moment(QDate date, QTime time) { return double(date.toJulianDay()) * 86400000.0 + time.msecsSinceStartOfDay(); }
}  // namespace

class TestDateTextParser : public QObject {
  Q_OBJECT

 private slots:
  // Every date the load writes reads back as the same moment, in locales with numeric and named
  // months, 12- and 24-hour clocks, two- and four-digit years and other digits than 0-9.
  void readsWhatTheLoadWrites_data() {
    QTest::addColumn<QString>("locale");
    for (const char* name : {"C", "en_US", "en_GB", "de_DE", "fr_FR", "es_ES", "nl_NL", "sv_SE", "fi_FI", "pl_PL",
                             "ru_RU", "tr_TR", "pt_BR", "ja_JP", "zh_CN", "ko_KR", "hi_IN", "ar_EG", "he_IL"})
      QTest::newRow(name) << QString::fromLatin1(name);
  }

  void readsWhatTheLoadWrites() {
    QFETCH(QString, locale);
    const QLocale l(locale);
    // The load writes four-digit years; the locale's own short date may have two.
    const DateTimeRenderer fourDigits(l, shortDateFormatWithFourDigitYear(l));
    const DateTimeRenderer localeYears(l);
    DateTextParser parser(l);
    QList<std::pair<QDate, QTime>> moments = {
        {QDate(1970, 1, 1), QTime(0, 0)},       {QDate(1999, 12, 31), QTime(23, 59, 59)},
        {QDate(2000, 2, 29), QTime(0, 30)},     {QDate(2003, 5, 1), QTime(12, 0)},
        {QDate(2003, 5, 1), QTime(12, 59, 1)},  {QDate(2039, 12, 31), QTime(11, 5, 7)},
        {QDate(2010, 10, 10), QTime(13, 0, 0)}, {QDate(2007, 7, 4), QTime(0, 0, 1)},
    };
    quint32 seed = 7;
    for (int i = 0; i < 300; ++i) {
      seed = seed * 1664525u + 1013904223u;
      const QDate date = QDate(1970, 1, 1).addDays(qint64(seed >> 8) % 25500);
      seed = seed * 1664525u + 1013904223u;
      moments.append({date, QTime(0, 0).addSecs(int((seed >> 8) % 86400))});
    }
    // Only four digits tell these from their century's other years; the device's clock reaches 2106.
    const QList<std::pair<QDate, QTime>> beyond = {{QDate(2070, 1, 1), QTime(0, 0, 1)},
                                                   {QDate(2106, 2, 7), QTime(6, 28, 15)}};
    for (const DateTimeRenderer* renderer : {&fourDigits, &localeYears}) {
      for (const auto& [date, time] : renderer == &fourDigits ? moments + beyond : moments) {
        const QString text = renderer->render(date, time, true);
        const std::optional<double> key = parser.parse(text);
        QVERIFY2(key.has_value(), qPrintable(text));
        QVERIFY2(*key == moment(date, time), qPrintable(text + QLatin1String(" read as another moment")));
      }
    }
  }

  void noDate() {
    DateTextParser parser(QLocale(QStringLiteral("en_US")));
    QVERIFY(!parser.parse(QString()));
    QVERIFY(!parser.parse(QStringLiteral("never")));
    QVERIFY(!parser.parse(QStringLiteral("13/45/03")));
    QVERIFY(!parser.parse(QStringLiteral("5/1/03 13:00:00 PM")));
    QVERIFY(!parser.parse(QStringLiteral("5/1/03 10:00:00")));  // a 12-hour time without its half of the day
  }
};

QTEST_GUILESS_MAIN(TestDateTextParser)
#include "tst_datetextparser.moc"
