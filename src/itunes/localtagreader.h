#pragma once
// What the local library learns from an audio file itself: its tags, playing time and bit rate.

#include <QString>
#include <optional>

#include "itunes/localstore.h"
#include "platform/filecontent.h"

// The track for the file at path with its tags, size, time and bit rate filled in (a missing title
// becomes the file's name without its extension); nothing when the file is not audio that TagLib
// can read. With content, a file small enough to be read whole leaves its bytes there (the bytes and
// the file's facts as they were read), for a caller that changes the file next.
std::optional<StoredTrack> readAudioFile(const QString& path, std::optional<FileContent>* content = nullptr);
