#pragma once
// Real, playable audio files with tags, for tests that hand files to a music library: silent
// MPEG-1 Layer III frames at 128 kbit/s (44.1 kHz, mono) under an ID3v2.4 tag written by TagLib.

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
