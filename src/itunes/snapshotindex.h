#pragma once
// Which iPod songs the music library already has. A song and a library track match when their
// titles are equal code unit for code unit (letter case and blanks count) and their sizes in bytes
// are equal; when several tracks match, the first in library order stands for all of them. The
// index answers that in constant time per song, so comparing a whole iPod with a whole library
// takes time linear in both.

#include <QHash>
#include <QString>

#include "core/songmodel.h"

class SnapshotIndex {
 public:
  // Indexes the records of snapshot; the table must outlive the index and stay unchanged.
  explicit SnapshotIndex(const SongTable& snapshot);

  // The position in the snapshot of the first record with this title and size; -1 when none.
  qsizetype firstMatch(const QString& title, qint64 size) const;

 private:
  struct Key {
    QString title;
    qint64 size = 0;
    bool operator==(const Key&) const = default;
  };
  friend size_t qHash(const Key& key, size_t seed) noexcept { return qHashMulti(seed, key.title, key.size); }

  QHash<Key, qsizetype> first_;
};

// Checks for copying every song that the snapshot lacks; a song the snapshot has is unchecked and
// takes the location of the first matching record. Songs without a match keep their location.
void markSongsMissingFrom(SongTable& songs, const SongTable& snapshot);
