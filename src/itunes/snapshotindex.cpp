#include "itunes/snapshotindex.h"

SnapshotIndex::SnapshotIndex(const SongTable& snapshot) {
  first_.reserve(snapshot.size());
  for (qsizetype i = 0; i < snapshot.size(); ++i) {
    // The first record of a key stays; later duplicates are not told apart from it.
    Key key{snapshot[i].Title, snapshot[i].Size};
    if (!first_.contains(key)) first_.insert(std::move(key), i);
  }
}

qsizetype SnapshotIndex::firstMatch(const QString& title, qint64 size) const {
  return first_.value(Key{title, size}, -1);
}

void markSongsMissingFrom(SongTable& songs, const SongTable& snapshot) {
  const SnapshotIndex index(snapshot);
  for (TSingleSongInfo& song : songs) {
    const qsizetype match = index.firstMatch(song.Title, song.Size);
    song.ToCopy = match < 0;
    if (match >= 0) song.iTunesLocation = snapshot[match].iTunesLocation;
  }
}
