#include "ipod/besidefiles.h"

#include <QtEndian>
#include <cstring>

namespace {
// The header of one of these files, read in the byte order its tag shows.
class EntryFile {
 public:
  // Damaged unless the tag reads forwards or byte-swapped, the header is at least smallestHeader
  // and entries at least smallestEntry long, and the declared entries lie within the file.
  EntryFile(QByteArrayView bytes, const char tag[4], quint32 smallestHeader, quint32 smallestEntry) : bytes_(bytes) {
    if (bytes.size() < qsizetype(smallestHeader)) {
      status_ = BesideFileStatus::Empty;
      return;
    }
    const char swappedTag[4] = {tag[3], tag[2], tag[1], tag[0]};
    if (std::memcmp(bytes.data(), swappedTag, 4) == 0)
      swapped_ = true;
    else if (std::memcmp(bytes.data(), tag, 4) != 0)
      return;
    headerLength_ = at(4);
    entryLength_ = at(8);
    count_ = at(12);
    if (headerLength_ < smallestHeader || entryLength_ < smallestEntry) return;
    // 64-bit arithmetic: a huge count times a huge length must not wrap into something small.
    if (quint64(headerLength_) + quint64(count_) * entryLength_ > quint64(bytes.size())) return;
    status_ = BesideFileStatus::Read;
  }

  BesideFileStatus status() const { return status_; }
  quint32 count() const { return count_; }
  quint32 entryLength() const { return entryLength_; }
  // The 32-bit number at offset within entry i (the caller keeps offset + 4 within the entry).
  quint32 field(quint32 i, quint32 offset) const {
    return at(qint64(headerLength_) + qint64(i) * entryLength_ + offset);
  }

 private:
  quint32 at(qint64 pos) const {
    const void* p = bytes_.data() + pos;
    return swapped_ ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
  }

  QByteArrayView bytes_;
  BesideFileStatus status_ = BesideFileStatus::Damaged;
  bool swapped_ = false;
  quint32 headerLength_ = 0;
  quint32 entryLength_ = 0;
  quint32 count_ = 0;
};

// Every header of these files that iPods write is this long; a longer one adds fields not used here.
constexpr quint32 kPlayCountsHeader = 0x60;
// Plays, last played and bookmark; from 0x10 on also the current rating.
constexpr quint32 kPlayCountsEntry = 0x0c;
constexpr quint32 kEntryWithRating = 0x10;
constexpr quint32 kOnTheGoHeader = 0x14;
constexpr quint32 kOnTheGoEntry = 4;
constexpr quint32 kHighestRating = 100;
}  // namespace

PlayCountsContent ReadPlayCounts(QByteArrayView bytes, qsizetype songCount) {
  const EntryFile file(bytes, "mhdp", kPlayCountsHeader, kPlayCountsEntry);
  PlayCountsContent content;
  content.status = file.status();
  if (file.status() != BesideFileStatus::Read) return content;
  const quint32 kept = quint32(std::min<qint64>(file.count(), std::max<qsizetype>(songCount, 0)));
  content.entries.resize(kept);
  for (quint32 i = 0; i < kept; ++i) {
    RecordedPlays& entry = content.entries[i];
    entry.plays = file.field(i, 0);
    entry.lastPlayed = file.field(i, 4);
    if (file.entryLength() >= kEntryWithRating) {
      const quint32 rating = file.field(i, 12);
      if (rating <= kHighestRating) entry.rating = quint8(rating);
    }
  }
  return content;
}

OnTheGoContent ReadOnTheGo(QByteArrayView bytes) {
  const EntryFile file(bytes, "mhpo", kOnTheGoHeader, kOnTheGoEntry);
  OnTheGoContent content;
  content.status = file.status();
  if (file.status() != BesideFileStatus::Read) return content;
  content.positions.resize(file.count());
  for (quint32 i = 0; i < file.count(); ++i) content.positions[i] = file.field(i, 0);
  return content;
}
