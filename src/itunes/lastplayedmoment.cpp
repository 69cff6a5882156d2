#include "itunes/lastplayedmoment.h"

#include <cmath>

#include "browser/datetextparser.h"

namespace {
constexpr qint64 kMsecsPerDay = 86400000;
}

QDateTime lastPlayedMoment(const QString& text, const QLocale& locale) {
  DateTextParser parser(locale);
  const std::optional<double> key = parser.parse(text);
  if (!key) return {};
  const auto msecs = static_cast<qint64>(std::llround(*key));
  const qint64 day = msecs >= 0 ? msecs / kMsecsPerDay : -((-msecs + kMsecsPerDay - 1) / kMsecsPerDay);
  const QDate date = QDate::fromJulianDay(day);
  const QTime time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs - day * kMsecsPerDay));
  return QDateTime(date, time);
}
