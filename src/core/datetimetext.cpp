/*
 * Derives display formats from a QLocale and renders dates and times with them. withoutTimeZone
 * removes the zone field from a time format, and withFourDigitYear widens short year fields; both
 * leave text inside single quotes alone. DateTimeRenderer pairs a date format with the locale's
 * long time format minus its zone, and caches rendered texts per instance. The free functions
 * build a new renderer on every call, so nothing is cached between calls.
 */
#include "core/datetimetext.h"

namespace {

bool isZoneSeparator(QChar c) { return c.isSpace() || c == QLatin1Char(','); }

}  // namespace

QString withoutTimeZone(const QString& format) {
  QString out;
  bool quoted = false;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format.at(i);
    // Quote marks are copied and flip the quoted state, so a 't' inside quotes is kept as literal
    // text.
    if (c == QLatin1Char('\'')) {
      quoted = !quoted;
      out += c;
      continue;
    }
    if (quoted || c != QLatin1Char('t')) {
      out += c;
      continue;
    }
    // An unquoted run of 't' is the zone; brackets around it and the separator before it go too.
    while (i + 1 < format.size() && format.at(i + 1) == QLatin1Char('t')) ++i;
    // Example: "HH:mm:ss (t)" reaches the run with out "HH:mm:ss (", drops the '(', skips the ')',
    // then chops the space, giving "HH:mm:ss".
    if (!out.isEmpty() && (out.back() == QLatin1Char('(') || out.back() == QLatin1Char('['))) out.chop(1);
    if (i + 1 < format.size() && (format.at(i + 1) == QLatin1Char(')') || format.at(i + 1) == QLatin1Char(']'))) ++i;
    while (!out.isEmpty() && isZoneSeparator(out.back())) out.chop(1);
    // A zone at the very start, as in "t HH:mm", leaves out empty, so the spaces after it are
    // skipped instead.
    if (out.isEmpty()) {
      while (i + 1 < format.size() && format.at(i + 1).isSpace()) ++i;
    }
  }
  return out.trimmed();
}

QString longTimeFormatWithoutZone(const QLocale& locale) {
  return withoutTimeZone(locale.timeFormat(QLocale::LongFormat));
}

QString withFourDigitYear(const QString& format) {
  QString out;
  bool quoted = false;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format.at(i);
    if (c == QLatin1Char('\'')) quoted = !quoted;
    if (quoted || c != QLatin1Char('y')) {
      out += c;
      continue;
    }
    qsizetype run = 1;
    while (i + run < format.size() && format.at(i + run) == QLatin1Char('y')) ++run;
    // Runs of one to three y become yyyy, so "dd.MM.yy" gives "dd.MM.yyyy"; runs of four or more
    // are kept as they stand.
    out += run < 4 ? QStringLiteral("yyyy") : format.mid(i, run);
    i += run - 1;
  }
  return out;
}

QString shortDateFormatWithFourDigitYear(const QLocale& locale) {
  return withFourDigitYear(locale.dateFormat(QLocale::ShortFormat));
}

DateTimeRenderer::DateTimeRenderer(const QLocale& locale)
    : DateTimeRenderer(locale, locale.dateFormat(QLocale::ShortFormat)) {}

DateTimeRenderer::DateTimeRenderer(const QLocale& locale, const QString& dateFormat)
    : locale_(locale),
      dateFormat_(dateFormat),
      timeFormat_(longTimeFormatWithoutZone(locale)),
      numericTime_(locale, timeFormat_) {}

QString DateTimeRenderer::render(QDate date, QTime time, bool omitMidnight) const {
  // Day texts are cached by Julian day, so a date repeated on one renderer is formatted only once.
  auto day = dayTexts_.constFind(date.toJulianDay());
  if (day == dayTexts_.cend()) day = dayTexts_.insert(date.toJulianDay(), locale_.toString(date, dateFormat_));
  if (omitMidnight && time == QTime(0, 0)) return day.value();
  if (numericTime_.usable()) {
    QString text;
    text.reserve(day.value().size() + 16);
    text += day.value();
    text += QLatin1Char(' ');
    numericTime_.appendTo(text, time);
    return text;
  }
  // When numericTime_ is not usable, clock texts are formatted through the locale and cached by
  // milliseconds since midnight.
  auto clock = timeTexts_.constFind(time.msecsSinceStartOfDay());
  if (clock == timeTexts_.cend())
    clock = timeTexts_.insert(time.msecsSinceStartOfDay(), locale_.toString(time, timeFormat_));
  QString text;
  text.reserve(day.value().size() + 1 + clock.value().size());
  text += day.value();
  text += QLatin1Char(' ');
  text += clock.value();
  return text;
}

QString renderDateTime(QDate date, QTime time, bool omitMidnight, const QLocale& locale) {
  // The renderer is built per call, so its caches never carry over to the next call.
  return DateTimeRenderer(locale).render(date, time, omitMidnight);
}

QString dateTimeText(const QDateTime& moment, const QLocale& locale) {
  // The moment is converted to local time first, so the text shows the local wall clock, and
  // midnight is never omitted.
  const QDateTime local = moment.toLocalTime();
  return renderDateTime(local.date(), local.time(), false, locale);
}
