#pragma once
// Reads the audio files an import is about to add, in their order, on a thread of its own and a few
// files ahead: TagLib's reading of one song then runs beside the library's work on the song before.
// A read is only as good as the file it was made of: whoever takes it checks that the file is still
// the one read (isSameUnchangedFile) before trusting it.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "itunes/localtagreader.h"
#include "platform/readahead.h"

class AudioFileReadAhead {
 public:
  // Starts reading paths, at most ahead files beyond the one taken last.
  explicit AudioFileReadAhead(QStringList paths, int ahead = 16);

  // The read of path, waiting for it if the thread is at it: nothing when path is not among the files
  // still to come (a file not expected, or one whose read was taken already). The files before it
  // that were not asked for are passed over.
  std::optional<AudioFileRead> take(const QString& path);

 private:
  const QStringList paths_;
  QHash<QString, QList<int>> positions_;  // of each path in paths_, rising
  ReadAhead<AudioFileRead> reads_;
};
