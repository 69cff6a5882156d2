/*
 * Builds song rows in memory, either one from a spec or a whole library from a seeded generator,
 * with sizes, lengths and last-played dates formatted for the given locale by a FieldRenderer.
 */
#include "support/songtablebuilder.h"

#include <algorithm>
#include <limits>

#include "ipod/fieldrendering.h"

TSingleSongInfo makeSong(const SongSpec& spec, const QLocale& locale) {
  const FieldRenderer renderer(locale);
  TSingleSongInfo s;
  s.Title = spec.title;
  s.Artist = spec.artist;
  s.Album = spec.album;
  s.Genre = spec.genre;
  s.Comment = spec.comment;
  s.Composer = spec.composer;
  s.TrackNr = QString::number(spec.trackNr);
  s.CDNr = QString::number(spec.cdNr);
  s.Year = QString::number(spec.year);
  s.Bitrate = QString::number(spec.bitrate);
  s.Size = spec.size;
  // SizeMB takes a qint32, so the size is clamped first: a negative size renders as 0 and anything
  // above 2^31-1 as that largest value.
  s.SizeMB = renderer.SizeMB(qint32(std::clamp<qint64>(spec.size, 0, std::numeric_limits<qint32>::max())));
  s.Length = FieldRenderer::Length(spec.lengthMs);
  s.PlayCount = spec.playCount;
  s.Rating = spec.rating;
  s.LastPlayed = renderer.LastPlayed(spec.lastPlayed);
  // The file name comes from the track number alone, so two specs with the same trackNr share a
  // file name.
  s.FileName = QStringLiteral("F%1.mp3").arg(spec.trackNr);
  return s;
}

SongTable syntheticLibrary(int count, const QLocale& locale) {
  const FieldRenderer renderer(locale);
  SongTable songs;
  songs.reserve(count);
  // A linear congruential generator with a fixed seed gives the same library on every run; the
  // shift drops its low 8 bits.
  quint32 state = 20240611u;
  const auto next = [&state]() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  for (int i = 0; i < count; ++i) {
    // Twelve songs make an album and three albums an artist: song 40 is in album 3 by artist 1,
    // and artist numbers wrap after 400.
    const int album = i / 12;
    const int artist = album / 3 % 400;
    TSingleSongInfo s;
    s.Title = QStringLiteral("Song %1 %2").arg(next() % 100000).arg(i);
    s.Artist = QStringLiteral("Artist %1").arg(artist);
    s.Album = QStringLiteral("Album %1").arg(album);
    s.Genre = QStringLiteral("Genre %1").arg(artist % 20);
    // Only every seventh song has a comment and every fifth a composer, so empty fields are
    // covered too.
    s.Comment = (i % 7 == 0) ? QStringLiteral("Comment %1").arg(i) : QString();
    s.Composer = (i % 5 == 0) ? QStringLiteral("Composer %1").arg(artist % 50) : QString();
    s.TrackNr = QString::number(i % 12 + 1);
    s.CDNr = QString::number(1);
    s.Year = QString::number(1960 + int(next() % 60));
    s.Bitrate = QString::number(128 + 32 * int(next() % 6));
    const qint32 size = 2000000 + qint32(next() % 9000000);
    s.Size = size;
    s.SizeMB = renderer.SizeMB(size);
    s.Length = FieldRenderer::Length(60000 + qint32(next() % 400000));
    s.PlayCount = qint32(next() % 200);
    // Ratings are multiples of 20 from 0 to 100.
    s.Rating = quint8(20 * (next() % 6));
    // Between 2002 and 2012, or never.
    s.LastPlayed = (i % 4 == 0) ? QString() : renderer.LastPlayed(3100000000u + quint32(next() % 340000000u));
    s.FileName = QStringLiteral("S%1.mp3").arg(i);
    // TrackIDs run from 1 to count, one above the index.
    s.TrackID = i + 1;
    songs.append(std::move(s));
  }
  return songs;
}
