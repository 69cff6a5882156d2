#include "ipod/compresseddatabase.h"

#include <libdeflate.h>
#include <zlib.h>

#include <QtEndian>
#include <algorithm>
#include <cstring>

#include "platform/largebuffer.h"

namespace {
constexpr qint64 kHeaderLengthOffset = 4;
constexpr qint64 kTotalLengthOffset = 8;
constexpr quint16 kCompressedFlag = 1;

// Output is made and input fed in pieces of this size: keepGoing is asked once per piece, and no
// single zlib call sees more than its 32-bit counters hold.
constexpr qint64 kPiece = 1024 * 1024;
// The smallest bound and the largest: a small library may shrink far more than a large one, and no
// iPod holds a library whose database comes near the upper one (about 1.5 KB a song).
constexpr qint64 kSmallestLimit = 16 * 1024 * 1024;
constexpr qint64 kLargestLimit = 512 * 1024 * 1024;
constexpr qint64 kMostShrinking = 100;

qint32 int32At(QByteArrayView bytes, qint64 pos) { return qFromLittleEndian<qint32>(bytes.constData() + pos); }

// The first room the whole-stream inflation gets, as a multiple of the stored body: real databases
// shrink about six times, so one pass nearly always fits. Room that is not written to is address
// space only, never touched memory.
constexpr qint64 kFirstGuessShrinking = 16;

// Frees the zlib inflater's state however the inflation ends.
class Inflater {
 public:
  Inflater() { ready_ = inflateInit(&stream_) == Z_OK; }
  ~Inflater() {
    if (ready_) inflateEnd(&stream_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  bool ready() const { return ready_; }
  z_stream& stream() { return stream_; }

 private:
  z_stream stream_{};
  bool ready_ = false;
};
}  // namespace

bool isCompressedDatabase(QByteArrayView file) {
  if (file.size() < kCompressedFlagOffset + 2 || !file.startsWith("mhbd")) return false;
  const qint32 headerLength = int32At(file, kHeaderLengthOffset);
  if (headerLength < kCompressedFlagOffset + 2 || headerLength > file.size()) return false;
  return qFromLittleEndian<quint16>(file.constData() + kCompressedFlagOffset) == kCompressedFlag;
}

qint64 inflatedSizeLimit(qint64 compressedBytes) {
  return std::clamp(compressedBytes * kMostShrinking, kSmallestLimit, kLargestLimit);
}

namespace {
// The inflated file: the header, its flag cleared and its total length that of the whole.
InflatedDatabase finished(QByteArray out, qint64 limit) {
  qToLittleEndian<qint32>(static_cast<qint32>(out.size()), out.data() + kTotalLengthOffset);
  qToLittleEndian<quint16>(0, out.data() + kCompressedFlagOffset);
  return {InflateStatus::Inflated, std::move(out), limit};
}

// zlib's inflater, a piece at a time: slower than the whole-stream one, but it tells a stream cut
// short from a damaged one, and it asks keepGoing as it goes.
InflatedDatabase inflateInPieces(QByteArrayView file, qint64 header, QByteArrayView body, qint64 limit,
                                 const std::function<bool()>& keepGoing) {
  Inflater inflater;
  if (!inflater.ready()) return {InflateStatus::Damaged, {}};
  z_stream& zs = inflater.stream();

  // The output grows as the stream produces it, never to more than the bound plus one byte: that
  // byte is how a stream past the bound shows itself.
  QByteArray out = file.first(header).toByteArray();
  qint64 produced = 0;
  qint64 fed = 0;
  qint64 nextAsk = kPiece;
  for (;;) {
    if (zs.avail_in == 0 && fed < body.size()) {
      const qint64 piece = std::min(kPiece, body.size() - fed);
      zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.constData() + fed));
      zs.avail_in = static_cast<uInt>(piece);
      fed += piece;
    }
    if (header + produced == out.size()) {
      const qint64 capacity = out.size() - header;
      if (capacity > limit) return {InflateStatus::TooLarge, {}, limit};
      const qint64 grown = std::min(std::max(2 * capacity, body.size() + kPiece), limit + 1);
      out.resize(header + grown);
    }
    const qint64 room = std::min(kPiece, out.size() - header - produced);
    zs.next_out = reinterpret_cast<Bytef*>(out.data() + header + produced);
    zs.avail_out = static_cast<uInt>(room);
    const int rc = inflate(&zs, Z_NO_FLUSH);
    produced += room - zs.avail_out;
    if (produced > limit) return {InflateStatus::TooLarge, {}, limit};
    if (rc == Z_STREAM_END) break;
    if (rc == Z_BUF_ERROR && zs.avail_in == 0 && fed == body.size()) {
      // Every byte up to the stated end is used and the stream wants more: it was cut short.
      return {InflateStatus::SizeMismatch, {}};
    }
    if (rc != Z_OK && rc != Z_BUF_ERROR) return {InflateStatus::Damaged, {}};
    if (keepGoing && produced >= nextAsk) {
      nextAsk = produced + kPiece;
      if (!keepGoing()) return {InflateStatus::Cancelled, {}};
    }
  }
  // The stream ends before the stated end of the file: the bytes in between belong to nothing.
  if (zs.avail_in != 0 || fed != body.size()) return {InflateStatus::SizeMismatch, {}};

  out.resize(header + produced);
  return finished(std::move(out), limit);
}

// Frees libdeflate's inflater however the inflation ends.
struct WholeStreamInflater {
  WholeStreamInflater() : d(libdeflate_alloc_decompressor()) {}
  ~WholeStreamInflater() {
    if (d) libdeflate_free_decompressor(d);
  }
  WholeStreamInflater(const WholeStreamInflater&) = delete;
  WholeStreamInflater& operator=(const WholeStreamInflater&) = delete;
  libdeflate_decompressor* d;
};
}  // namespace

InflatedDatabase inflateDatabase(QByteArrayView file, const std::function<bool()>& keepGoing) {
  if (!isCompressedDatabase(file)) return {InflateStatus::Damaged, {}};
  const qint64 header = int32At(file, kHeaderLengthOffset);
  const qint64 total = int32At(file, kTotalLengthOffset);
  if (total < header || total > file.size()) return {InflateStatus::SizeMismatch, {}};
  const QByteArrayView body = file.sliced(header, total - header);
  const qint64 limit = inflatedSizeLimit(body.size());

  // The whole stream in one call straight into its buffer, which is several times as fast as
  // zlib's inflater. The room offered is never more than the bound plus one byte: that byte is how
  // a stream past the bound shows itself. A stream that needs more than the first room gets the
  // most it may have; one that does not inflate goes to zlib, which tells why.
  WholeStreamInflater inflater;
  if (inflater.d) {
    qint64 room = std::min(std::max(kFirstGuessShrinking * body.size(), kPiece), limit + 1);
    for (;;) {
      if (keepGoing && !keepGoing()) return {InflateStatus::Cancelled, {}};
      QByteArray out(header + room, Qt::Uninitialized);
      adviseHugePages(out.data(), size_t(out.size()));
      std::memcpy(out.data(), file.constData(), size_t(header));
      size_t used = 0;
      size_t produced = 0;
      const libdeflate_result rc = libdeflate_zlib_decompress_ex(inflater.d, body.constData(), size_t(body.size()),
                                                                 out.data() + header, size_t(room), &used, &produced);
      if (rc == LIBDEFLATE_SUCCESS) {
        if (qint64(produced) > limit) return {InflateStatus::TooLarge, {}, limit};
        // The stream ends before the stated end of the file: the bytes in between belong to nothing.
        if (qint64(used) != body.size()) return {InflateStatus::SizeMismatch, {}};
        out.resize(header + qint64(produced));
        return finished(std::move(out), limit);
      }
      if (rc != LIBDEFLATE_INSUFFICIENT_SPACE) break;
      if (room > limit) return {InflateStatus::TooLarge, {}, limit};
      room = limit + 1;
    }
  }
  return inflateInPieces(file, header, body, limit, keepGoing);
}
