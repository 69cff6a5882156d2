#pragma once
// Reads the grid's date texts back into moments for sorting: the locale's short date (its year with
// four digits or as the locale writes it), optionally followed by a blank and its long time without
// the zone (left out at midnight), as the songs' last-played dates are written at load time.
//
// Sorting 50,000 songs by date parses 50,000 texts; Qt's format parser costs microseconds per call.
// Numeric formats (the usual short dates and times) are therefore read digit run by digit run,
// other formats through Qt, and within one parser each distinct date part is read once.

#include <QHash>
#include <QLocale>
#include <QString>
#include <optional>

class DateTextParser {
 public:
  explicit DateTextParser(const QLocale& locale = QLocale());

  // Milliseconds since the start of the Julian calendar's day 0; nothing when text holds no date.
  std::optional<double> parse(const QString& text);

 private:
  struct NumericFormat {
    bool usable = false;
    // Fields in the order they appear: 'd' day, 'M' month, 'y' two-digit year, 'Y' four-digit
    // year, 'h' 12-hour hour, 'H' 24-hour hour, 'm' minute, 's' second, 'z' milliseconds.
    QString fields;
    bool amPm = false;
  };
  static NumericFormat numericFormat(const QString& format);

  std::optional<double> splitAt(const QString& text, qsizetype blank);
  std::optional<double> join(QStringView dateText, qint64 msecsOfDay);
  // Two-digit years name 1970 to 2069, the span of the devices' clocks; Qt alone would read 19xx.
  std::optional<qint64> julianDay(QStringView dateText);
  std::optional<qint64> msecsOfDay(QStringView timeText) const;

  QLocale locale_;
  QString dateFormat_;
  QString fourDigitDateFormat_;
  QString timeFormat_;
  NumericFormat numericDate_;
  NumericFormat numericTime_;
  qsizetype blanksInDate_ = 0;
  bool twoDigitYear_ = false;
  QHash<QString, std::optional<qint64>> days_;
};
