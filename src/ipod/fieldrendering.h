#pragma once
// Turns the raw numbers of a track record into the texts the grid, the search and the file names
// use. The locale's formats are looked up once, since a load renders tens of thousands of songs.

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

#include "core/datetimetext.h"

class FieldRenderer {
 public:
  explicit FieldRenderer(const QLocale& locale = QLocale());

  // "0:00" below one second, "4:58" below an hour, "1:02:09" from one hour on.
  static QString Length(qint32 milliseconds);
  // Megabytes with exactly two decimals and the locale's decimal separator, no digit grouping.
  QString SizeMB(qint32 bytes) const;
  // Seconds since 1 January 1904 as the locale's short date and long time, read without any
  // time-zone conversion; empty for 0 (never played).
  QString LastPlayed(quint32 macSeconds) const;

 private:
  QChar decimalPoint_;
  DateTimeRenderer dates_;
};

// The file name of an iPod location such as ":iPod_Control:Music:F00:ABCD.mp3": the text after its
// last colon or backslash.
QString locationFileName(const QString& location);
// The full path of an iPod location below the iPod's mount root, or an empty string when the
// location would leave the iPod (a ".." component): such a file counts as not present.
QString locationToiPodFile(const QString& iPodRoot, const QString& location);
