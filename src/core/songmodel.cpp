/*
 * Builds the fixed example song from literal values; numbers such as SizeMB "8,10" are stored as
 * ready-made text, so they appear as written whatever the user's decimal separator.
 */
#include "core/songmodel.h"

TSingleSongInfo makeExampleSong() {
  TSingleSongInfo song;
  song.Title = QStringLiteral("Drift (feat. Tollan)");
  song.Artist = QStringLiteral("Glasswing");
  song.Album = QStringLiteral("Lanterns");
  song.TrackNr = QStringLiteral("5");
  song.CDNr = QStringLiteral("1");
  song.Year = QStringLiteral("1999");
  song.Genre = QStringLiteral("Rock");
  song.Comment = QStringLiteral("This is a comment");
  song.FileName = QStringLiteral("ABCD.mp3");
  song.SizeMB = QStringLiteral("8,10");
  song.Length = QStringLiteral("4:58");
  song.Bitrate = QStringLiteral("225");
  return song;
}
