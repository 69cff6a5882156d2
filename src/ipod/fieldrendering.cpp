#include "ipod/fieldrendering.h"

namespace {
// Whether a "/"-separated path has a ".." component. A plain scan: this runs once per song of a
// load, where splitting with a regular expression took half of the parse.
bool hasParentStep(QStringView path) {
  qsizetype start = 0;
  for (qsizetype i = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != u'/') continue;
    if (i - start == 2 && path[start] == u'.' && path[start + 1] == u'.') return true;
    start = i + 1;
  }
  return false;
}

QString twoDigits(qint64 v) { return v < 10 ? QLatin1Char('0') + QString::number(v) : QString::number(v); }

// Numbers from 0 up to this bound are remembered in a table: track and CD numbers, years, bit rates.
constexpr qint32 kSmallNumbers = 4096;
// Lengths and sizes remembered at most per renderer: enough for any real library, and a bound on
// what a damaged or hostile database (every song with another length and size) can make it hold.
constexpr qsizetype kRememberedTexts = 1 << 16;

constexpr quint32 kUnixEpochJulianDay = 2440588;  // 1 January 1970
constexpr quint32 kSecondsPerDay = 86400;
}  // namespace

FieldRenderer::FieldRenderer(const QLocale& locale)
    : decimalPoint_(locale.decimalPoint().isEmpty() ? QLatin1Char('.') : locale.decimalPoint().at(0)),
      dates_(locale, shortDateFormatWithFourDigitYear(locale)) {}

QString FieldRenderer::Length(qint32 milliseconds) {
  if (milliseconds < 1000) return QStringLiteral("0:00");
  const qint64 m = milliseconds;
  const qint64 s = (m / 1000) % 3600;
  const qint64 h = m / 3600000;
  if (h > 0) return QString::number(h) + QLatin1Char(':') + twoDigits(s / 60) + QLatin1Char(':') + twoDigits(s % 60);
  return QString::number(s / 60) + QLatin1Char(':') + twoDigits(s % 60);
}

QString FieldRenderer::PlayTime(qint32 milliseconds) const {
  const qint32 seconds = milliseconds < 1000 ? 0 : milliseconds / 1000;
  const auto it = playTimes_.constFind(seconds);
  if (it != playTimes_.cend()) return it.value();
  const QString text = Length(milliseconds < 1000 ? 0 : seconds * 1000);
  if (playTimes_.size() < kRememberedTexts) playTimes_.insert(seconds, text);
  return text;
}

QString FieldRenderer::SizeMB(qint32 bytes) const {
  // bytes / 2^20 is exact in binary; rounding it to hundredths in whole numbers gives the digits a
  // decimal rendering of that quotient gives, a tie going away from zero ("-0.00" keeps its sign).
  const bool negative = bytes < 0;
  const quint64 scaled = (negative ? quint64(-qint64(bytes)) : quint64(bytes)) * 100;
  const quint64 hundredths = (scaled >> 20) + ((scaled & 0xfffff) >= 0x80000 ? 1 : 0);
  const qint64 key = negative ? -qint64(hundredths) - 1 : qint64(hundredths);
  const auto it = megabytes_.constFind(key);
  if (it != megabytes_.cend()) return it.value();
  QString text;
  if (negative) text += QLatin1Char('-');
  text += QString::number(hundredths / 100);
  text += decimalPoint_;
  text += QLatin1Char(char('0' + hundredths % 100 / 10));
  text += QLatin1Char(char('0' + hundredths % 10));
  if (megabytes_.size() < kRememberedTexts) megabytes_.insert(key, text);
  return text;
}

QString FieldRenderer::Number(qint32 value) const {
  if (value < 0 || value >= kSmallNumbers) return QString::number(value);
  if (smallNumbers_.empty()) smallNumbers_.resize(kSmallNumbers);
  QString& text = smallNumbers_[size_t(value)];
  if (text.isNull()) text = QString::number(value);
  return text;
}

QString FieldRenderer::LastPlayed(quint32 macSeconds) const {
  if (macSeconds == 0) return QString();
  const quint32 unixSeconds = macSeconds - 2082844800u;  // wraps like the device's unsigned arithmetic
  // Calendar arithmetic on the seconds themselves: no time zone, no daylight saving.
  const QDate day = QDate::fromJulianDay(kUnixEpochJulianDay + unixSeconds / kSecondsPerDay);
  const QTime time = QTime::fromMSecsSinceStartOfDay(int(unixSeconds % kSecondsPerDay) * 1000);
  return dates_.render(day, time, true);
}

QString locationFileName(const QString& location) {
  const qsizetype cut = std::max(location.lastIndexOf(QLatin1Char(':')), location.lastIndexOf(QLatin1Char('\\')));
  return location.mid(cut + 1);
}

QString locationToiPodFile(const QString& iPodRoot, const QString& location) {
  // Colons are the device's separators and backslashes separate folders on its side too (the file
  // name is cut at them as well); "/" would separate folders on this side. So each of them counts
  // when looking for a step out of the iPod.
  QStringView root = iPodRoot;
  while (root.endsWith(u'/') && root.size() > 1) root.chop(1);
  const bool absolute =
      !location.isEmpty() && (location.front() == u':' || location.front() == u'\\' || location.front() == u'/');
  QString path;
  path.reserve(root.size() + 1 + location.size());
  // The root "/" and an absolute location share their slash.
  if (!(absolute && root == u"/")) path += root;
  if (!absolute && !root.endsWith(u'/')) path += QLatin1Char('/');
  const qsizetype relativeStart = path.size();
  path += location;
  // Through one pointer: QString's operator[] checks for sharing at every character.
  char16_t* units = reinterpret_cast<char16_t*>(path.data());
  for (qsizetype i = relativeStart; i < path.size(); ++i)
    if (units[i] == u':' || units[i] == u'\\') units[i] = u'/';
  if (hasParentStep(QStringView(path).sliced(relativeStart))) return QString();
  return path;
}
