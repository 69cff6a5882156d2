#include "itunes/lastplayedmoment.h"

#include <cmath>

namespace {
constexpr qint64 kMsecsPerDay = 86400000;

// The date and time the text names, as milliseconds since 1970 of a clock without zone.
std::optional<qint64> wallClockOf(const QString& text, DateTextParser& parser) {
  // The parser counts milliseconds from the start of Julian day 0.
  const std::optional<double> key = parser.parse(text);
  if (!key) return std::nullopt;
  return static_cast<qint64>(std::llround(*key)) - QDate(1970, 1, 1).toJulianDay() * kMsecsPerDay;
}

qint64 offsetMsAt(const QTimeZone& zone, qint64 msecs) {
  return 1000LL * zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC));
}

// The moment of a wall-clock time given as milliseconds of a clock without zone.
qint64 momentOf(qint64 naive, const QTimeZone& zone) {
  // Zones change their offset at most once in a few weeks: the offsets a day before and a day
  // after are the only ones this wall-clock time can have.
  const qint64 before = offsetMsAt(zone, naive - kMsecsPerDay);
  const qint64 after = offsetMsAt(zone, naive + kMsecsPerDay);
  std::optional<qint64> moment;
  for (const qint64 offset : {before, after}) {
    const qint64 candidate = naive - offset;
    if (offsetMsAt(zone, candidate) != offset) continue;
    // Both fit in a repeated hour: the later one.
    moment = moment ? std::max(*moment, candidate) : candidate;
  }
  // In a gap neither fits; read with the offset before the jump, the time lands past the gap.
  return moment ? *moment : naive - before;
}
}  // namespace

qint64 wallClockMoment(QDate date, QTime time, const QTimeZone& zone) {
  return momentOf(QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch(), zone);
}

QDateTime lastPlayedMoment(const QString& text, const QLocale& locale) { return LastPlayedReader(locale).moment(text); }

QDateTime lastPlayedMoment(const QString& text, const QLocale& locale, const QTimeZone& zone) {
  DateTextParser parser(locale);
  const std::optional<qint64> wallClock = wallClockOf(text, parser);
  if (!wallClock) return {};
  return QDateTime::fromMSecsSinceEpoch(momentOf(*wallClock, zone), zone);
}

LastPlayedReader::LastPlayedReader(const QLocale& locale) : parser_(locale), zone_(QTimeZone::systemTimeZone()) {}

std::optional<qint64> LastPlayedReader::msecsSinceEpoch(const QString& text) {
  const std::optional<qint64> wallClock = wallClockOf(text, parser_);
  if (!wallClock) return std::nullopt;
  return momentOf(*wallClock, zone_);
}

QDateTime LastPlayedReader::moment(const QString& text) {
  const std::optional<qint64> msecs = msecsSinceEpoch(text);
  if (!msecs) return {};
  return QDateTime::fromMSecsSinceEpoch(*msecs, Qt::LocalTime);
}
