#pragma once
// Ratings and play counts written into the library's copies themselves, where the players of Linux
// look for them: FMPS_Rating (0.0 to 1.0) and FMPS_Playcount as ID3v2 TXXX frames in MP3, with a
// POPM frame beside them, as Vorbis comments in Ogg and FLAC, and as iTunes freeform atoms
// ("----:com.apple.iTunes:FMPS_*") in MP4. Only these tags change; the sound stays as it is.

#include <QString>
#include <optional>

#include "platform/filecontent.h"

struct UserDataTags {
  std::optional<int> rating;  // 0..100
  std::optional<int> playCount;

  bool isEmpty() const { return !rating && !playCount; }
};

class FileRewrites;

enum class TagWriteResult {
  Written,
  AlreadyThere,  // the tags held these values; the file was not touched
  NotSupported,  // a container without such tags (WAV, AIFF, Audible, ...); the file was not touched
  Failed,        // the file could not be read as its kind or not be rewritten; it is as it was
};

// Writes tags into the audio file at path in one safe step (a changed copy beside it, flushed and
// renamed over it), keeping the file's last-write time. The container is told by the file's
// extension. With group, the changed copy joins the group and replaces the file when the group is
// finished (Written then means it waits there; the group tells whether it got through). known, the
// file's content read a moment ago, spares a second read while the file is still as it was read.
TagWriteResult writeUserDataTags(const QString& path, const UserDataTags& tags, FileRewrites* group = nullptr,
                                 const FileContent* known = nullptr);
// The same tags written into bytes in memory, the content of a file of path's kind (told by its
// extension) that is not on the disk yet: a copy on its way. Written when bytes changed; on any other
// outcome bytes are as they were.
TagWriteResult writeUserDataTagsInto(QByteArray& bytes, const QString& path, const UserDataTags& tags);
// True when, after a write with this result, the file (or the bytes) holds the tags.
inline bool holdsTags(TagWriteResult result) {
  return result == TagWriteResult::Written || result == TagWriteResult::AlreadyThere;
}

// The text of FMPS_Rating for a 0..100 rating ("0.6" for 60), and the 0..255 value of a POPM frame,
// on the scale most players share (one star 1, two 64, three 128, four 196, five 255).
QString fmpsRatingText(int rating);
int popmRating(int rating);

// The bytes of sound in an MP3 or MP4 file, whatever its tags: what stays the same when tags are
// written. Nothing for other containers or a file that cannot be read as its kind.
std::optional<qint64> untaggedAudioSize(const QString& path);

namespace localtagwriter_detail {
// For tests: files up to this size are edited in memory, larger ones as a copy on the disk.
void setInMemoryBytes(qint64 bytes);
}  // namespace localtagwriter_detail
