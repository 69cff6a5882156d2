/*
 * Turns the grid's date-and-time texts into numbers that sort in time order. parse decides where
 * the date ends by counting blanks; splitAt reads the time to the right of a blank and join reads
 * the date to its left. Each part first tries a fast digit-run reading, used when numericFormat
 * found the locale's format to be purely numeric, and otherwise falls back to QLocale. julianDay
 * caches the fallback's results per text in days_, so one parser reused over many rows reads each
 * distinct date text through Qt only once; msecsOfDay keeps no state.
 */
#include "browser/datetextparser.h"

#include <QDate>
#include <QTime>

#include "core/datetimetext.h"

namespace {
// Scales a Julian day number so that days and times of day share one unit; present-day day numbers
// times this stay far below 2^53, so the sums are exact doubles.
constexpr double kMsecsPerDay = 86400000.0;

// The runs of ASCII digits in text, in order; false when there are more than max or one is too
// long to be a date or time field.
bool digitRuns(QStringView text, int* values, int* lengths, int max, int& count) {
  // Example: "31.12.2000" gives values 31, 12, 2000 with lengths 2, 2, 4 and count 3; separators
  // of any kind are skipped.
  count = 0;
  for (qsizetype i = 0; i < text.size();) {
    if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9')) {
      ++i;
      continue;
    }
    // A further run after max are stored means more fields than the callers' formats can hold; the
    // caller then falls back to Qt.
    if (count == max) return false;
    int value = 0;
    int length = 0;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
      // Five or more digits fit no day, month, year or time field, so a text such as "20001" fails
      // here.
      if (++length > 4) return false;
      value = value * 10 + (text.at(i).unicode() - '0');
    }
    values[count] = value;
    lengths[count] = length;
    ++count;
  }
  return true;
}
}  // namespace

DateTextParser::DateTextParser(const QLocale& locale)
    : locale_(locale),
      dateFormat_(locale.dateFormat(QLocale::ShortFormat)),
      fourDigitDateFormat_(withFourDigitYear(dateFormat_)),
      timeFormat_(longTimeFormatWithoutZone(locale)),
      numericDate_(numericFormat(dateFormat_)),
      numericTime_(numericFormat(timeFormat_)) {
  // Counts the blanks the short format puts into a sample date; parse compares each text's blank
  // count with this.
  blanksInDate_ = locale_.toString(QDate(2000, 12, 31), dateFormat_).count(QLatin1Char(' '));
  // True for a format such as "dd.MM.yy"; julianDay then moves years that Qt reads as before 1970
  // one century forward.
  twoDigitYear_ = dateFormat_.contains(QLatin1String("yy")) && !dateFormat_.contains(QLatin1String("yyyy"));
}

// Reduces a QLocale format to its numeric fields in order, e.g. "M/d/yy" to "Mdy", and "h:mm:ss
// AP" to "hms" with amPm set. A quote, a digit, three or more repeats of a field letter, or any
// other letter leaves usable false, and so does a format with no field at all.
DateTextParser::NumericFormat DateTextParser::numericFormat(const QString& format) {
  NumericFormat f;
  for (qsizetype i = 0; i < format.size();) {
    const QChar c = format.at(i);
    if (c == QLatin1Char('\'') || c.isDigit()) return {};
    if (!c.isLetter()) {
      ++i;
      continue;
    }
    // run counts repeats of the letter, so "dd" is one field of two letters.
    qsizetype run = 1;
    while (i + run < format.size() && format.at(i + run) == c) ++run;
    const char letter = c.toLatin1();
    // A lone A or a, optionally followed by P or p, is the AM/PM marker; it adds no field because
    // msecsOfDay finds its text by searching, not by position.
    if ((letter == 'A' || letter == 'a') && run == 1) {
      f.amPm = true;
      i += 1;
      if (i < format.size() && (format.at(i) == QLatin1Char('P') || format.at(i) == QLatin1Char('p'))) ++i;
      continue;
    }
    switch (letter) {
      case 'd':
      case 'M':
      case 'h':
      case 'H':
      case 'm':
      case 's':
        if (run > 2) return {};
        f.fields += QLatin1Char(letter);
        break;
      case 'y':
        if (run == 2)
          f.fields += QLatin1Char('y');
        else if (run == 4)
          f.fields += QLatin1Char('Y');
        else
          return {};
        break;
      default:
        return {};  // names of months or days, zones, anything else: Qt reads those
    }
    i += run;
  }
  f.usable = !f.fields.isEmpty();
  return f;
}

std::optional<qint64> DateTextParser::julianDay(QStringView dateText) {
  if (numericDate_.usable) {
    int values[8];
    int lengths[8];
    int count = 0;
    // The numeric reading applies only when the text has exactly as many digit runs as the format
    // has fields; any other text goes to Qt below.
    if (digitRuns(dateText, values, lengths, 8, count) && count == numericDate_.fields.size()) {
      int day = -1;
      int month = -1;
      int year = -1;
      bool ok = true;
      for (int k = 0; k < count && ok; ++k) {
        switch (numericDate_.fields.at(k).toLatin1()) {
          case 'd':
            day = values[k];
            ok = lengths[k] <= 2;
            break;
          case 'M':
            month = values[k];
            ok = lengths[k] <= 2;
            break;
          case 'y':
            // Last-played texts carry the year with four digits; older texts may have two.
            year = lengths[k] == 4 ? values[k] : values[k] + (values[k] < 70 ? 2000 : 1900);
            // With two digits, 69 becomes 2069 and 70 becomes 1970; a run of one or three digits
            // fails here.
            ok = lengths[k] == 2 || lengths[k] == 4;
            break;
          case 'Y':
            year = values[k];
            break;
          default:
            ok = false;  // a time field in a date format
        }
      }
      // A field the format lacks stays -1, which QDate rejects just as it rejects 31 February.
      const QDate date(year, month, day);
      if (ok && date.isValid()) return date.toJulianDay();
    }
  }
  // Reached by texts the numeric reading rejected and by non-numeric formats; every result,
  // failures included, is cached per text.
  const QString key = dateText.toString();
  const auto known = days_.constFind(key);
  if (known != days_.cend()) return *known;
  // The short format with a four-digit year is tried first, and the locale's own form second.
  QDate date = locale_.toDate(key, fourDigitDateFormat_);
  if (!date.isValid()) {
    date = locale_.toDate(key, dateFormat_);
    // Qt reads two-digit years into the 1900s; a result before 1970 moves one century on, matching
    // the numeric reading's range of 1970 to 2069.
    if (twoDigitYear_ && date.isValid() && date.year() < 1970) date = date.addYears(100);
  }
  const std::optional<qint64> day = date.isValid() ? std::optional<qint64>(date.toJulianDay()) : std::nullopt;
  days_.insert(key, day);
  return day;
}

std::optional<qint64> DateTextParser::msecsOfDay(QStringView timeText) const {
  if (numericTime_.usable) {
    int values[8];
    int lengths[8];
    int count = 0;
    if (digitRuns(timeText, values, lengths, 8, count) && count == numericTime_.fields.size()) {
      int hour = -1;
      // A missing minute or second counts as zero; a missing hour stays -1, makes QTime invalid
      // and sends the text to Qt.
      int minute = 0;
      int second = 0;
      bool twelveHour = false;
      bool ok = true;
      for (int k = 0; k < count && ok; ++k) {
        // Every time field takes at most two digits.
        ok = lengths[k] <= 2;
        switch (numericTime_.fields.at(k).toLatin1()) {
          case 'h':
            hour = values[k];
            twelveHour = numericTime_.amPm;
            break;
          case 'H':
            hour = values[k];
            break;
          case 'm':
            minute = values[k];
            break;
          case 's':
            second = values[k];
            break;
          default:
            ok = false;  // a date field in a time format
        }
      }
      if (ok && twelveHour) {
        // The afternoon text is looked for first: some locales' morning text is part of it.
        const QString pm = locale_.pmText();
        const QString am = locale_.amText();
        const bool isPm = !pm.isEmpty() && timeText.contains(pm, Qt::CaseInsensitive);
        const bool isAm = !isPm && !am.isEmpty() && timeText.contains(am, Qt::CaseInsensitive);
        // Example: "12:05 AM" gives hour 0, "12:05 PM" gives 12 and "1:05 PM" gives 13; a text
        // with neither marker, or with hour 0 or 13, falls back to Qt.
        if ((isPm || isAm) && hour >= 1 && hour <= 12)
          hour = hour % 12 + (isPm ? 12 : 0);
        else
          ok = false;
      }
      const QTime time(hour, minute, second);
      if (ok && time.isValid()) return time.msecsSinceStartOfDay();
    }
  }
  // A failure here means no time, so the blank tried by parse is not the split point.
  const QTime time = locale_.toTime(timeText.toString(), timeFormat_);
  if (!time.isValid()) return std::nullopt;
  return time.msecsSinceStartOfDay();
}

std::optional<double> DateTextParser::join(QStringView dateText, qint64 msecs) {
  const std::optional<qint64> day = julianDay(dateText);
  if (!day) return std::nullopt;
  // Example: day d at 14:30 gives d × 86,400,000 + 52,200,000.
  return double(*day) * kMsecsPerDay + double(msecs);
}

std::optional<double> DateTextParser::splitAt(const QString& text, qsizetype blank) {
  // The time is read before the date, so a blank that does not start a time never reaches
  // julianDay or its cache.
  const std::optional<qint64> msecs = msecsOfDay(QStringView(text).mid(blank + 1));
  if (!msecs) return std::nullopt;
  return join(QStringView(text).left(blank), *msecs);
}

std::optional<double> DateTextParser::parse(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  const qsizetype blanks = text.count(QLatin1Char(' '));
  // As many blanks as the date format itself has: the text is a date alone, which the load writes
  // at midnight, so it joins with time 0.
  if (blanks == blanksInDate_) {
    if (auto key = join(text, 0)) return key;
  }
  // The blank that ends the date is usually the one after the date format's own blanks; month
  // names with blanks of their own are found by trying the others.
  qsizetype expected = -1;
  // Finds the first blank after the date's own blanks; e.g. with a blank-free format, "31.12.2000
  // 14:30:00" gives the first blank. It stays -1 when the text has no more blanks than the date.
  for (qsizetype i = 0, seen = 0; i < text.size(); ++i) {
    if (text.at(i) == QLatin1Char(' ') && seen++ == blanksInDate_) {
      expected = i;
      break;
    }
  }
  if (expected >= 0) {
    if (auto key = splitAt(text, expected)) return key;
  }
  // Tries every other blank from left to right; the first split whose two sides both read wins.
  for (qsizetype i = text.indexOf(QLatin1Char(' ')); i >= 0; i = text.indexOf(QLatin1Char(' '), i + 1)) {
    if (i == expected) continue;
    if (auto key = splitAt(text, i)) return key;
  }
  return std::nullopt;
}
