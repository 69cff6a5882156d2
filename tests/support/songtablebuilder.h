#pragma once
// Song tables made in memory for the browser's tests and benchmarks, without a database file.

#include <QLocale>
#include <QString>

#include "core/songmodel.h"

// One song with the fields the browser reads; numbers are rendered the way a load renders them.
struct SongSpec {
  QString title;
  QString artist;
  QString album;
  QString genre;
  qint64 size = 0;
  QString comment = {};
  QString composer = {};
  qint32 trackNr = 0;
  qint32 year = 0;
  qint32 cdNr = 0;
  qint32 bitrate = 0;
  qint32 lengthMs = 0;
  qint32 playCount = 0;
  quint8 rating = 0;
  quint32 lastPlayed = 0;  // seconds since 1 January 1904; 0 = never played
};

TSingleSongInfo makeSong(const SongSpec& spec, const QLocale& locale = QLocale());

// count songs in albums of about a dozen tracks, by a few hundred artists over some twenty genres,
// with sizes of a few megabytes, play counts, ratings and last-played dates; the same every time.
SongTable syntheticLibrary(int count, const QLocale& locale = QLocale());
