#pragma once
// Real, playable audio files with tags, for tests that hand files to a music library: silent
// MPEG-1 Layer III frames at 128 kbit/s (44.1 kHz, mono) under an ID3v2.4 tag written by TagLib.

#include <QList>
#include <QString>

struct AudioTags {
  QString title = {};
  QString artist = {};
  QString album = {};
  QString genre = {};
  QString composer = {};
  QString comment = {};
  int trackNumber = 0;
  int discNumber = 0;
  int year = 0;
};

// Every MPEG frame holds 1152 samples at 44,100 Hz: 26.12 ms, 417 bytes at 128 kbit/s.
inline constexpr int kAudioFrameBytes = 417;

// Writes an audio file of about durationMs milliseconds with the given tags at path, making its
// folders first. Returns the file's size in bytes, or -1 when it could not be written.
qint64 writeTaggedAudioFile(const QString& path, const AudioTags& tags, int durationMs = 3000);

// Writes a small file of the container its extension names (".mp3", ".m4a", ".flac" or ".ogg",
// Ogg Vorbis) at path, making its folders first: the headers TagLib needs to read and tag it and a
// few kilobytes of stand-in sound (silence for MP3), with a title tag unless title is empty, in
// which case the file has no tags at all. Returns the file's size in bytes, or -1 when it could not
// be written or the extension names another container.
qint64 writeBareAudioFile(const QString& path, const QString& title);

// What a player finds in an MP3, M4A, FLAC or Ogg Vorbis file: the title, the FMPS rating and play
// count texts (empty when absent), and for MP3 the rating and counter of each POPM frame.
struct PlayerTags {
  QString title;
  QString rating;
  QString playCount;
  QList<int> popmRatings;
  QList<int> popmCounters;
};
PlayerTags readPlayerTags(const QString& path);
