/*
 * Renders times for a Qt time format that contains only hour, minute, second, AM/PM and literal
 * pieces, as a faster route than QLocale. parse() splits the format into pieces. The constructor
 * then takes the zero digit and the AM/PM texts from the locale. After that it compares appendTo's
 * output with QLocale::toString at twelve fixed times, and it sets usable_ only if every one
 * matches. appendTo walks the pieces in order, writing each field with digits counted up from
 * zero_.
 */
#include "core/numerictimeformat.h"

NumericTimeFormat::NumericTimeFormat(const QLocale& locale, const QString& format) {
  // The zero digit must be a single UTF-16 unit, since digits are made as zero_ plus the value.
  const QString zero = locale.zeroDigit();
  if (zero.size() != 1 || !parse(format)) return;
  zero_ = zero.at(0).unicode();
  // The marker's case follows the format's letters ("AP" upper, "ap" lower, "Ap"/"aP" as the locale
  // writes it); parse() noted the letters in the AmPm piece's text.
  for (Piece& p : pieces_) {
    if (p.field != Field::AmPm) continue;
    am_ = locale.amText();
    pm_ = locale.pmText();
    if (p.text == QLatin1String("A") || p.text == QLatin1String("AP")) {
      am_ = am_.toUpper();
      pm_ = pm_.toUpper();
    } else if (p.text == QLatin1String("a") || p.text == QLatin1String("ap")) {
      am_ = am_.toLower();
      pm_ = pm_.toLower();
    }
  }
  // Whatever this reading of the format misses shows at one of these times: then QLocale writes them.
  usable_ = true;
  // These times cover midnight, noon, one- and two-digit values and the 12-hour wrap; 13:05:09,
  // for instance, checks hour 1 and the padded minutes and seconds.
  for (const QTime probe :
       {QTime(0, 0, 0), QTime(0, 0, 1), QTime(0, 9, 9), QTime(1, 2, 3), QTime(9, 59, 59), QTime(10, 40, 0),
        QTime(11, 59, 59), QTime(12, 0, 0), QTime(12, 34, 56), QTime(13, 5, 9), QTime(21, 0, 0), QTime(23, 59, 59)}) {
    QString text;
    appendTo(text, probe);
    // On the first mismatch the constructor returns with usable_ left false.
    if (text != locale.toString(probe, format)) {
      usable_ = false;
      return;
    }
  }
}

// Returns false at the first letter it does not handle; pieces_ may then hold the pieces before
// it.
bool NumericTimeFormat::parse(const QString& format) {
  bool twelveHour = false;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format.at(i);
    if (c == QLatin1Char('\'')) {
      // Quoted text; a doubled quote is a quote.
      QString literal;
      qsizetype j = i + 1;
      for (; j < format.size(); ++j) {
        if (format.at(j) != QLatin1Char('\'')) {
          literal += format.at(j);
        } else if (j + 1 < format.size() && format.at(j + 1) == QLatin1Char('\'')) {
          literal += QLatin1Char('\'');
          ++j;
        } else {
          break;
        }
      }
      // A quote pair with nothing between them is one literal quote: "hh''mm" gives "hh", "'",
      // "mm". An unclosed quote takes the rest of the format as text.
      if (j == i + 1 && j < format.size()) literal = QStringLiteral("'");  // '' outside quotes
      pieces_.push_back({Field::Text, false, literal});
      i = j;
      continue;
    }
    // ASCII non-letters and every non-ASCII character are kept as one-character text.
    if (c.unicode() >= 128 || !c.isLetter()) {
      pieces_.push_back({Field::Text, false, QString(c)});
      continue;
    }
    qsizetype run = 1;
    while (i + run < format.size() && format.at(i + run) == c) ++run;
    switch (c.toLatin1()) {
      case 'h':
      case 'H':
      case 'm':
      case 's': {
        const Field field = c == QLatin1Char('H')   ? Field::Hour24
                            : c == QLatin1Char('h') ? Field::Hour12
                            : c == QLatin1Char('m') ? Field::Minute
                                                    : Field::Second;
        // Runs longer than two are read two letters at a time, as Qt does.
        for (qsizetype left = run; left > 0; left -= 2) pieces_.push_back({field, left >= 2, {}});
        i += run - 1;
        break;
      }
      case 'a':
      case 'A': {
        // "aa" or "AA" is not read as a marker; QLocale renders such a format.
        if (run > 1) return false;
        QString letters(c);
        // An 'a' or 'A' followed by 'p' or 'P' is one marker; its letters are kept for the
        // constructor's case choice.
        if (i + 1 < format.size() && (format.at(i + 1) == QLatin1Char('p') || format.at(i + 1) == QLatin1Char('P')))
          letters += format.at(++i);
        pieces_.push_back({Field::AmPm, false, letters});
        twelveHour = true;
        break;
      }
      default:
        return false;  // milliseconds, zones, date fields, letters Qt may read: QLocale writes them
    }
  }
  // With no AM/PM marker, 'h' counts hours 0 to 23, so its pieces become Hour24.
  if (!twelveHour) {
    for (Piece& p : pieces_)
      if (p.field == Field::Hour12) p.field = Field::Hour24;
  }
  return true;
}

void NumericTimeFormat::appendNumber(QString& text, int value, bool twoDigits) const {
  // Example: 5 gives "5" as one digit and "05" as two; 23 gives "23" either way. Values stay below
  // 60, so two digits suffice.
  if (twoDigits || value >= 10) text += QChar(char16_t(zero_ + value / 10));
  text += QChar(char16_t(zero_ + value % 10));
}

void NumericTimeFormat::appendTo(QString& text, QTime time) const {
  for (const Piece& p : pieces_) {
    switch (p.field) {
      case Field::Text:
        text += p.text;
        break;
      case Field::Hour24:
        appendNumber(text, time.hour(), p.twoDigits);
        break;
      case Field::Hour12:
        // Hours 0 and 12 show as 12, and 13 shows as 1.
        appendNumber(text, time.hour() % 12 == 0 ? 12 : time.hour() % 12, p.twoDigits);
        break;
      case Field::Minute:
        appendNumber(text, time.minute(), p.twoDigits);
        break;
      case Field::Second:
        appendNumber(text, time.second(), p.twoDigits);
        break;
      case Field::AmPm:
        // Hours 0 to 11 take am_ and the rest take pm_.
        text += time.hour() < 12 ? am_ : pm_;
        break;
    }
  }
}
