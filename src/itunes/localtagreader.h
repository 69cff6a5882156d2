#pragma once
// What the local library learns from an audio file itself: its tags, playing time and bit rate.

#include <QString>
#include <optional>

#include "itunes/localstore.h"
#include "platform/filecontent.h"

// What reading an audio file gave.
struct AudioFileRead {
  // The track for the file with its tags, size, time and bit rate filled in (a missing title becomes
  // the file's name without its extension); nothing when the file is not audio that TagLib can read.
  std::optional<StoredTrack> track;
  // The file as it was opened (its stat), so that a later look can tell whether the read still
  // holds; nothing when it could not be opened as a regular file.
  std::optional<struct stat> facts;
  // A file small enough to be read whole leaves its bytes here (with its facts as they were read),
  // for a caller that changes the file next.
  std::optional<FileContent> content;
};

AudioFileRead readAudioFile(const QString& path);
