#pragma once
// Turns the raw numbers of a track record into the texts the grid, the search and the file names
// use. The locale's formats are looked up once, since a load renders tens of thousands of songs, and
// the texts of one renderer are remembered: most values recur (track numbers, years, bit rates,
// lengths and sizes on a scale of seconds and hundredths), and a remembered text is shared by every
// song that shows it instead of being built and stored again for each.

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QString>
#include <QTime>
#include <vector>

#include "core/datetimetext.h"

class FieldRenderer {
 public:
  explicit FieldRenderer(const QLocale& locale = QLocale());

  // "0:00" below one second, "4:58" below an hour, "1:02:09" from one hour on.
  static QString Length(qint32 milliseconds);
  // Length's text, remembered per whole second.
  QString PlayTime(qint32 milliseconds) const;
  // Megabytes with exactly two decimals (the exact quotient rounded half away from zero) and the
  // locale's decimal separator, no digit grouping.
  QString SizeMB(qint32 bytes) const;
  // The value in decimal, as track and CD numbers, years and bit rates are shown.
  QString Number(qint32 value) const;
  // Seconds since 1 January 1904 as the locale's short date with a four-digit year and its long
  // time, read without any time-zone conversion; empty for 0 (never played). Two-digit years would
  // sort a song played in 2106 (where the device's clock wraps) among those of 2006.
  QString LastPlayed(quint32 macSeconds) const;

 private:
  QChar decimalPoint_;
  DateTimeRenderer dates_;
  mutable std::vector<QString> smallNumbers_;
  mutable QHash<qint32, QString> playTimes_;  // by whole seconds
  mutable QHash<qint64, QString> megabytes_;  // by signed hundredths
};

// The file name of an iPod location such as ":iPod_Control:Music:F00:ABCD.mp3": the text after its
// last colon or backslash.
QString locationFileName(const QString& location);
// The full path of an iPod location below the iPod's mount root, or an empty string when the
// location would leave the iPod (a ".." component): such a file counts as not present.
QString locationToiPodFile(const QString& iPodRoot, const QString& location);
