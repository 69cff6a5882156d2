#include "copy/taggedsongsahead.h"

#include <utility>

#include "platform/safecopy.h"

TaggedSongsAhead::TaggedSongsAhead(std::vector<SongToTag> songs, qint64 largestBytes, int ahead)
    : songs_(std::move(songs)),
      largestBytes_(largestBytes),
      ahead_(
          static_cast<int>(songs_.size()), [this](int item) { return readAndTag(item); }, ahead) {}

std::optional<TaggedSong> TaggedSongsAhead::readAndTag(int item) const {
  const SongToTag& song = songs_[static_cast<std::size_t>(item)];
  if (song.source.isEmpty() || song.tags.isEmpty() || song.size > largestBytes_) return std::nullopt;
  TaggedSong ready;
  // A song that cannot be read here is read by the run, which reports why.
  if (!readWholeFile(song.source, ready.content).copied() || ready.content.bytes.size() > largestBytes_)
    return std::nullopt;
  // The container is told by the name's extension, which the copy's name keeps.
  ready.tagged = holdsTags(writeUserDataTagsInto(ready.content.bytes, song.source, song.tags));
  return ready;
}
