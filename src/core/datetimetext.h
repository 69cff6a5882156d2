#pragma once
// Dates and times as the user reads them everywhere in the program: the locale's short date, a
// blank and its long time. The time-zone name that Qt's long time format carries is left out, as
// log lines and song dates name wall-clock times only.

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QString>
#include <QTime>

#include "core/numerictimeformat.h"

// A Qt time format without its time-zone token ("t" and longer runs outside quotes) and the
// brackets, comma or blanks that went with it: "h:mm:ss AP t" -> "h:mm:ss AP", "HH:mm:ss (t)" ->
// "HH:mm:ss", "t HH:mm:ss" -> "HH:mm:ss".
QString withoutTimeZone(const QString& timeFormat);

// The locale's long time format without its time zone.
QString longTimeFormatWithoutZone(const QLocale& locale);

// A Qt date format whose year fields (unquoted runs of 'y' shorter than four) are written with four
// digits: "dd.MM.yy" -> "dd.MM.yyyy", "M/d/yy" -> "M/d/yyyy". Two digits cannot tell 2106 from 2006.
QString withFourDigitYear(const QString& dateFormat);

// The locale's short date format with a four-digit year.
QString shortDateFormatWithFourDigitYear(const QLocale& locale);

// Renders many dates with one locale, looking its formats up once and remembering each day's and
// each time's text: a load renders tens of thousands of dates, most of them on a few days.
class DateTimeRenderer {
 public:
  explicit DateTimeRenderer(const QLocale& locale = QLocale());
  // The same with a date format of the caller's instead of the locale's short date.
  DateTimeRenderer(const QLocale& locale, const QString& dateFormat);
  // Short date, one blank, long time; see renderDateTime.
  QString render(QDate date, QTime time, bool omitMidnight) const;

 private:
  QLocale locale_;
  QString dateFormat_;
  QString timeFormat_;
  NumericTimeFormat numericTime_;
  mutable QHash<qint64, QString> dayTexts_;
  mutable QHash<int, QString> timeTexts_;
};

// Short date, one blank, long time. With omitMidnight set, a time of exactly 00:00:00 is left out
// and the date stands alone. The values are rendered as given, without any time-zone conversion.
QString renderDateTime(QDate date, QTime time, bool omitMidnight, const QLocale& locale = QLocale());

// The local date and time of moment, as log lines show it ("%s  Songlift %s started.").
QString dateTimeText(const QDateTime& moment, const QLocale& locale = QLocale());
