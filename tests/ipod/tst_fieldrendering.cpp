// The texts made from a track record's numbers and its location, in fixed locales.

#include <QDateTime>
#include <QLocale>
#include <QTest>
#include <algorithm>
#include <limits>

#include "ipod/fieldrendering.h"

namespace {
// Fixed locales, so the expected texts do not depend on the settings of the machine running the
// tests.
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);
}  // namespace

class TestFieldRendering : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void length_data();
  void length();
  void sizeMB_data();
  void sizeMB();
  void oneRendererRendersManyValues();
  void lastPlayed_data();
  void lastPlayed();
  void defaultLocaleIsTheUsers();
  void fileName_data();
  void fileName();
  void iPodFile_data();
  void iPodFile();
};

// Last-played dates are the device's wall-clock values: the texts must not move with the zone the
// machine runs in, so these tests run in one far from UTC, on the day before it in the evening.
void TestFieldRendering::initTestCase() {
  // TZ is set before any date is built, and the check confirms the zone took effect: 2 hours 30
  // minutes behind UTC in July.
  qputenv("TZ", "America/St_Johns");
  QCOMPARE(QDateTime(QDate(2008, 7, 27), QTime(12, 0)).offsetFromUtc(), -(2 * 3600 + 1800));
}

void TestFieldRendering::length_data() {
  QTest::addColumn<qint32>("ms");
  QTest::addColumn<QString>("text");
  // Milliseconds are cut to whole seconds, so 999 gives 0:00 and 59999 gives 0:59. Hours appear
  // only from 3600000 on, and minutes are then padded to two digits.
  QTest::newRow("0") << 0 << "0:00";
  QTest::newRow("999") << 999 << "0:00";
  QTest::newRow("1000") << 1000 << "0:01";
  QTest::newRow("59999") << 59999 << "0:59";
  QTest::newRow("60000") << 60000 << "1:00";
  QTest::newRow("298000") << 298000 << "4:58";
  QTest::newRow("3599999") << 3599999 << "59:59";
  QTest::newRow("3600000") << 3600000 << "1:00:00";
  QTest::newRow("3729000") << 3729000 << "1:02:09";
  QTest::newRow("36000000") << 36000000 << "10:00:00";
  // 2147483647 ms is 2147483 whole seconds: 596 hours, 31 minutes and 23 seconds, with no wrap at
  // the top of qint32.
  QTest::newRow("largest") << 2147483647 << "596:31:23";
  // Negative lengths show as zero.
  QTest::newRow("negative") << -5000 << "0:00";
}

void TestFieldRendering::length() {
  QFETCH(qint32, ms);
  QTEST(FieldRenderer::Length(ms), "text");
}

void TestFieldRendering::sizeMB_data() {
  QTest::addColumn<QLocale>("locale");
  QTest::addColumn<qint32>("bytes");
  QTest::addColumn<QString>("text");
  // 8493465 bytes divided by 1048576 is about 8.1000 MB, shown with two decimals and the locale's
  // decimal separator.
  QTest::newRow("point") << kEnglish << 8493465 << "8.10";
  QTest::newRow("comma") << kGerman << 8493465 << "8,10";
  QTest::newRow("zero") << kGerman << 0 << "0,00";
  // Half a hundredth of a megabyte is 5242.88 bytes, so 5243 rounds up to 0.01 and 5242 down to
  // 0.00.
  QTest::newRow("rounds half a hundredth up") << kEnglish << 5243 << "0.01";
  QTest::newRow("below half a hundredth") << kEnglish << 5242 << "0.00";
  // 2147483647 bytes is just under 2048 MB, which rounds to 2048.00 and is shown without a group
  // separator.
  QTest::newRow("no digit grouping, point") << kEnglish << 2147483647 << "2048.00";
  QTest::newRow("no digit grouping, comma") << kGerman << 1048576000 << "1000,00";
  QTest::newRow("C locale") << QLocale::c() << 1572864 << "1.50";
  // 131072 bytes is exactly 0.125 MB and goes to 0.13, and 393216 is exactly 0.375 and goes to
  // 0.38. With the negative row, ties are rounded away from zero, not to the even digit.
  QTest::newRow("exactly half a hundredth rounds up") << kEnglish << 131072 << "0.13";
  QTest::newRow("exactly half, odd hundredths") << kEnglish << 393216 << "0.38";
  QTest::newRow("negative") << kGerman << -8493465 << "-8,10";
  QTest::newRow("negative below half a hundredth keeps its sign") << kEnglish << -1 << "-0.00";
  QTest::newRow("negative half a hundredth") << kEnglish << -131072 << "-0.13";
  // The qint32 minimum is exactly -2048 MB.
  QTest::newRow("smallest") << kEnglish << std::numeric_limits<qint32>::min() << "-2048.00";
}

void TestFieldRendering::sizeMB() {
  QFETCH(QLocale, locale);
  QFETCH(qint32, bytes);
  QTEST(FieldRenderer(locale).SizeMB(bytes), "text");
}

void TestFieldRendering::oneRendererRendersManyValues() {
  // A renderer remembers its texts; each value must still get its own, whatever came before it.
  const FieldRenderer renderer(kEnglish);
  for (int round = 0; round < 2; ++round) {
    // Both lists cover the points where the texts change shape, and both run twice. A text
    // remembered from the first round must equal the freshly made reference.
    for (qint32 ms : {-1, 0, 999, 1000, 1999, 59999, 60000, 3599999, 3600000, 3600999, 2147483647})
      QCOMPARE(renderer.PlayTime(ms), FieldRenderer::Length(ms));
    // Number must match QString::number for every value, including the sign and both qint32
    // extremes.
    for (qint32 n : {-2147483647 - 1, -1, 0, 1, 9, 10, 2019, 4095, 4096, 65536, 2147483647})
      QCOMPARE(renderer.Number(n), QString::number(n));
  }
  // Sizes against the general decimal rendering of the exact quotient, ties and signs included.
  for (qint64 bytes = -(qint64(1) << 31); bytes < (qint64(1) << 31); bytes += 65536 * 3 + 7) {
    for (qint64 b : {bytes, bytes / 2621 * 2621, (bytes >> 18 << 18) + 131072}) {
      // The third value can pass the top of qint32, so each value is clamped before the call.
      const qint32 v =
          qint32(std::clamp<qint64>(b, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
      // QString::number with 'f' and two digits on the double quotient is the reference, which the
      // English renderer must match digit for digit.
      QCOMPARE(renderer.SizeMB(v), QString::number(double(v) / 1024.0 / 1024.0, 'f', 2));
    }
  }
}

void TestFieldRendering::lastPlayed_data() {
  QTest::addColumn<QLocale>("locale");
  QTest::addColumn<quint32>("seconds");
  QTest::addColumn<QString>("text");
  // Zero gives an empty text rather than a date.
  QTest::newRow("never played") << kGerman << 0u << "";
  // The locale's short date with a four-digit year and its long time.
  QTest::newRow("27 July 2008, German") << kGerman << 3300000000u << "27.07.2008 10:40:00";
  QTest::newRow("27 July 2008, English") << kEnglish << 3300000000u << "7/27/2008 10:40:00 AM";
  QTest::newRow("27 July 2008, C") << QLocale::c() << 3300000000u << "27 Jul 2008 10:40:00";
  // 10:40:00 is 38400 seconds past midnight, so subtracting 38400 lands exactly on midnight, where
  // the time is left out.
  QTest::newRow("midnight shows the date alone") << kGerman << 3300000000u - 38400u << "27.07.2008";
  QTest::newRow("one second past midnight") << kGerman << 3300000000u - 38399u << "27.07.2008 00:00:01";
  QTest::newRow("one in the morning") << kGerman << 3300000000u - 34800u << "27.07.2008 01:00:00";
  // 2082844800 seconds map to 1 January 1970, so the count starts 66 years earlier, in 1904.
  QTest::newRow("1 January 1970") << kGerman << 2082844800u << "01.01.1970";
  // Below 1970 the unsigned subtraction wraps into 2106, which two digits would show as 2006.
  QTest::newRow("before 1970 wraps") << kGerman << 2082844799u << "07.02.2106 06:28:15";
  // The largest count, 4294967295 seconds from 1904, lands in February 2040.
  QTest::newRow("largest") << kGerman << 4294967295u << "06.02.2040 06:28:15";
}

void TestFieldRendering::lastPlayed() {
  QFETCH(QLocale, locale);
  QFETCH(quint32, seconds);
  QTEST(FieldRenderer(locale).LastPlayed(seconds), "text");
}

void TestFieldRendering::defaultLocaleIsTheUsers() {
  // Each default-constructed renderer here is made after setDefault and follows that locale. The
  // default is set back to C at the end so later tests are unaffected.
  QLocale::setDefault(kGerman);
  QCOMPARE(FieldRenderer().SizeMB(8493465), QStringLiteral("8,10"));
  QLocale::setDefault(kEnglish);
  QCOMPARE(FieldRenderer().SizeMB(8493465), QStringLiteral("8.10"));
  QLocale::setDefault(QLocale::c());
}

void TestFieldRendering::fileName_data() {
  QTest::addColumn<QString>("location");
  QTest::addColumn<QString>("fileName");
  // The file name is whatever follows the last colon or backslash, whichever comes later. A slash
  // stays part of the name, and a trailing separator gives an empty name.
  QTest::newRow("colons") << ":iPod_Control:Music:F00:ABCD.mp3"
                          << "ABCD.mp3";
  QTest::newRow("no separator") << "ABCD.mp3"
                                << "ABCD.mp3";
  QTest::newRow("backslash last") << "F00:x\\ABCD.mp3"
                                  << "ABCD.mp3";
  QTest::newRow("colon last") << "F00\\x:ABCD.mp3"
                              << "ABCD.mp3";
  QTest::newRow("trailing colon") << ":iPod_Control:Music:"
                                  << "";
  QTest::newRow("slash is not a separator") << ":Music:AC/DC.mp3"
                                            << "AC/DC.mp3";
  QTest::newRow("non-Latin") << QStringLiteral(":iPod_Control:Music:F01:終わり.m4a") << QStringLiteral("終わり.m4a");
}

void TestFieldRendering::fileName() {
  QFETCH(QString, location);
  QTEST(locationFileName(location), "fileName");
}

void TestFieldRendering::iPodFile_data() {
  QTest::addColumn<QString>("root");
  QTest::addColumn<QString>("location");
  QTest::addColumn<QString>("path");
  // Colons and backslashes become slashes under the root. The leading colon does not add a second
  // slash, and neither does a root that already ends with one.
  QTest::newRow("usual") << "/media/ipod"
                         << ":iPod_Control:Music:F00:ABCD.mp3"
                         << "/media/ipod/iPod_Control/Music/F00/ABCD.mp3";
  QTest::newRow("root with a slash") << "/media/ipod/"
                                     << ":iPod_Control:Music:F00:ABCD.mp3"
                                     << "/media/ipod/iPod_Control/Music/F00/ABCD.mp3";
  QTest::newRow("filesystem root") << "/"
                                   << ":iPod_Control:A.mp3"
                                   << "/iPod_Control/A.mp3";
  QTest::newRow("no colon") << "/media/ipod"
                            << "ABCD.mp3"
                            << "/media/ipod/ABCD.mp3";
  QTest::newRow("backslashes separate") << "/media/ipod"
                                        << "iPod_Control\\Music\\A.mp3"
                                        << "/media/ipod/iPod_Control/Music/A.mp3";
  // Any '..' component, whatever separator surrounds it, makes the whole result empty instead of a
  // path outside the root. Components of '.' and '...' are kept as written.
  QTest::newRow("parent step") << "/media/ipod"
                               << ":iPod_Control:..:..:etc:passwd"
                               << "";
  QTest::newRow("parent step with slashes") << "/media/ipod"
                                            << ":iPod_Control:Music:F00/../../../x"
                                            << "";
  QTest::newRow("parent step with backslashes") << "/media/ipod"
                                                << ":iPod_Control:Music:F00\\..\\..\\..\\x"
                                                << "";
  QTest::newRow("single dot stays inside") << "/media/ipod"
                                           << ":iPod_Control:.:A.mp3"
                                           << "/media/ipod/iPod_Control/./A.mp3";
  QTest::newRow("three dots are a name") << "/media/ipod"
                                         << ":iPod_Control:...:A.mp3"
                                         << "/media/ipod/iPod_Control/.../A.mp3";
}

void TestFieldRendering::iPodFile() {
  QFETCH(QString, root);
  QFETCH(QString, location);
  QTEST(locationToiPodFile(root, location), "path");
}

QTEST_GUILESS_MAIN(TestFieldRendering)
#include "tst_fieldrendering.moc"
