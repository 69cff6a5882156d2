#pragma once
// A song's last-played text read back into a moment for the library: the text is the one the load
// wrote in the user's date and time formats (short date, optionally a blank and the long time), a
// wall-clock time of the machine's zone.
//
// The device's clock names times that the zone's own clocks skip or repeat: a time inside a gap
// (the hour skipped when summer time begins) moves forward by the gap, to the moment the device's
// clock, which had not jumped yet, meant; a time in a repeated hour is the later of its two
// moments.

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <optional>

#include "browser/datetextparser.h"

// The local date and time the text names; an invalid QDateTime when it names none.
QDateTime lastPlayedMoment(const QString& text, const QLocale& locale = QLocale());
// The same in the given zone instead of the machine's.
QDateTime lastPlayedMoment(const QString& text, const QLocale& locale, const QTimeZone& zone);

// Reads the texts of many songs, as one run does: the machine's zone is looked up once, not for
// every text, and each date is parsed once. A run makes its own, so that a zone changed in between
// is the one the next run reads with.
class LastPlayedReader {
 public:
  explicit LastPlayedReader(const QLocale& locale = QLocale());
  // What lastPlayedMoment(text, locale) gives.
  QDateTime moment(const QString& text);
  // The same moment in milliseconds since 1970 UTC, or nothing; spares building a local time.
  std::optional<qint64> msecsSinceEpoch(const QString& text);

 private:
  DateTextParser parser_;
  QTimeZone zone_;
};

// The moment, in milliseconds since 1970 UTC, that a wall-clock date and time of zone names, by the
// rules above.
qint64 wallClockMoment(QDate date, QTime time, const QTimeZone& zone);
