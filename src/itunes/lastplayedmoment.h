#pragma once
// A song's last-played text read back into a moment for the library: the text is the one the load
// wrote in the user's date and time formats (short date, optionally a blank and the long time), a
// wall-clock time of the machine's zone.

#include <QDateTime>
#include <QLocale>
#include <QString>

// The local date and time the text names; an invalid QDateTime when it names none.
QDateTime lastPlayedMoment(const QString& text, const QLocale& locale = QLocale());
