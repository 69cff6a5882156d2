#pragma once
// The songs of a synchronisation's copy run read from the iPod and given their tags ahead, on a
// thread of its own: TagLib's work on the next songs runs beside the run's writing of the song
// before. What was read is only as good as the file it was read from: the run takes it while the
// iPod's file is still the one read (isSameUnchangedFile), and does the work itself otherwise.

#include <QString>
#include <optional>
#include <vector>

#include "itunes/localtagwriter.h"
#include "platform/filecontent.h"
#include "platform/readahead.h"

// One grid row's song, as the run will copy it.
struct SongToTag {
  QString source;     // the iPod's file; empty for a row that is not to be read ahead
  qint64 size = 0;    // its size as the iPod's database gives it
  UserDataTags tags;  // what its copy carries; empty tags are not worth a read ahead
};

// A song read whole and given its tags.
struct TaggedSong {
  FileContent content;  // the bytes with the tags, and the iPod's file as it was read
  bool tagged = false;  // the tags could be written; else the bytes are the file's own
};

class TaggedSongsAhead {
 public:
  // Reads the songs in their order, at most ahead beyond the last one taken; songs larger than
  // largestBytes are left to the run.
  TaggedSongsAhead(std::vector<SongToTag> songs, qint64 largestBytes, int ahead = 8);

  // Song item (from 0) read and tagged, waiting for it if the thread is at it; nothing when it was
  // not read ahead (or could not be), or was taken or passed over already.
  std::optional<TaggedSong> take(int item) { return ahead_.take(item); }

 private:
  std::optional<TaggedSong> readAndTag(int item) const;

  const std::vector<SongToTag> songs_;
  const qint64 largestBytes_;
  ReadAhead<TaggedSong> ahead_;
};
