/*
 * Reads a binary property list in place, one object at a time. open checks the magic and the
 * 32-byte trailer and keeps what it names: offset and reference widths, object count, top object
 * and offset-table position. object looks up an index in the offset table and decodes its marker,
 * giving an integer's value or a string's or container's count and body start. reference reads
 * element indices from a container's body, and stringEquals compares a string object with Latin-1
 * text. The others rely on the widths and bounds that a successful open checked.
 */
#include "ipod/binaryplist.h"

#include <cstring>

namespace {
// In the trailer, bytes 6 and 7 hold the offset and reference widths, followed by three 8-byte
// big-endian numbers: object count, top object and offset-table start.
constexpr qint64 kTrailer = 32;
constexpr char kMagic[] = "bplist0";
constexpr qint64 kMagicLength = 8;  // "bplist" and a two-digit version

// A marker byte's high nibble holds these type codes, and its low nibble holds a size or count.
enum Marker : int { Integer = 0x1, AsciiString = 0x5, Utf16String = 0x6, Array = 0xa, Dictionary = 0xd };
}  // namespace

bool BinaryPlist::isBinaryPlist(QByteArrayView bytes) {
  // Only the seven characters "bplist0" are compared, so any second version digit passes, but the
  // eighth byte must exist.
  return bytes.size() >= kMagicLength && std::memcmp(bytes.data(), kMagic, sizeof kMagic - 1) == 0;
}

quint64 BinaryPlist::bigEndian(qint64 pos, int width) const {
  quint64 value = 0;
  // For example, width 2 over bytes 0x01 0x02 gives 0x0102, and width 0 gives 0.
  for (int i = 0; i < width; ++i) value = value << 8 | quint8(bytes_[pos + i]);
  return value;
}

bool BinaryPlist::open(QByteArrayView bytes) {
  bytes_ = bytes;
  objectCount_ = 0;
  // objectCount_ is cleared before any check, so after a failed open, object and reference return
  // nothing.
  if (!isBinaryPlist(bytes) || bytes.size() < kMagicLength + kTrailer) return false;
  const qint64 trailer = bytes.size() - kTrailer;
  offsetSize_ = quint8(bytes[trailer + 6]);
  referenceSize_ = quint8(bytes[trailer + 7]);
  const quint64 count = bigEndian(trailer + 8, 8);
  const quint64 top = bigEndian(trailer + 16, 8);
  const quint64 table = bigEndian(trailer + 24, 8);
  if (offsetSize_ < 1 || offsetSize_ > 8 || referenceSize_ < 1 || referenceSize_ > 8) return false;
  if (table < quint64(kMagicLength) || table >= quint64(trailer)) return false;
  // The table from its start to the trailer must hold count offsets. With a table at 100, the
  // trailer at 120 and 2-byte offsets, at most 10 objects fit, and top must be one of them.
  if (count == 0 || count > (quint64(trailer) - table) / quint64(offsetSize_) || top >= count) return false;
  objectCount_ = count;
  top_ = top;
  offsetTable_ = qint64(table);
  return true;
}

std::optional<BinaryPlist::Object> BinaryPlist::object(quint64 index) const {
  if (index >= objectCount_) return std::nullopt;
  const qint64 end = bytes_.size() - kTrailer;
  const quint64 offset = bigEndian(offsetTable_ + qint64(index) * offsetSize_, offsetSize_);
  // The offset must lie past the magic and before the trailer, so the marker byte read next is
  // inside.
  if (offset < quint64(kMagicLength) || offset >= quint64(end)) return std::nullopt;
  qint64 pos = qint64(offset);
  const int marker = quint8(bytes_[pos]);
  const int type = marker >> 4;
  const int info = marker & 0xf;
  ++pos;
  Object o;
  if (type == Integer) {
    // 1, 2 and 4 bytes hold unsigned values, 8 a signed one, 16 one beyond 64 bits, of which the
    // low 64 are kept (how a 64-bit id above the signed range is written).
    if (info > 4) return std::nullopt;
    const int width = 1 << info;
    if (pos + width > end) return std::nullopt;
    o.kind = Kind::Integer;
    // Info 4 gives width 16, and the read covers its last 8 bytes, pos+8 to pos+15. The cast makes
    // an 8-byte value signed.
    o.integer = qint64(bigEndian(pos + width - std::min(width, 8), std::min(width, 8)));
    return o;
  }
  int unit = 0;  // bytes per element
  switch (type) {
    case AsciiString:
      o.kind = Kind::AsciiString;
      unit = 1;
      break;
    case Utf16String:
      o.kind = Kind::Utf16String;
      unit = 2;
      break;
    case Array:
      o.kind = Kind::Array;
      unit = referenceSize_;
      break;
    case Dictionary:
      o.kind = Kind::Dictionary;
      unit = 2 * referenceSize_;
      break;
    default:
      // Other types come back as Kind::Other with count and body zero, and none of their bytes are
      // checked.
      return o;
  }
  o.count = quint64(info);
  if (info == 0xf) {
    // A longer count follows as an integer object of 1 to 8 bytes.
    if (pos >= end) return std::nullopt;
    const int countMarker = quint8(bytes_[pos]);
    if (countMarker >> 4 != Integer || (countMarker & 0xf) > 3) return std::nullopt;
    const int width = 1 << (countMarker & 0xf);
    if (pos + 1 + width > end) return std::nullopt;
    o.count = bigEndian(pos + 1, width);
    pos += 1 + width;
  }
  // Dividing avoids overflow in count times unit. With 10 bytes left and unit 2, the count may be
  // at most 5.
  if (o.count > quint64(end - pos) / quint64(unit)) return std::nullopt;
  o.body = pos;
  return o;
}

std::optional<quint64> BinaryPlist::reference(const Object& container, quint64 i) const {
  // A dictionary's count keys are followed by its count values, which makes 2 × count references.
  const quint64 elements = container.kind == Kind::Dictionary ? 2 * container.count : container.count;
  if ((container.kind != Kind::Array && container.kind != Kind::Dictionary) || i >= elements) return std::nullopt;
  // object already checked that the body holds all these references, so this read stays inside the
  // bytes.
  const quint64 index = bigEndian(container.body + qint64(i) * referenceSize_, referenceSize_);
  if (index >= objectCount_) return std::nullopt;
  return index;
}

bool BinaryPlist::stringEquals(const Object& object, QLatin1StringView text) const {
  if (object.count != quint64(text.size())) return false;
  if (object.kind == Kind::AsciiString) return std::memcmp(bytes_.data() + object.body, text.data(), text.size()) == 0;
  if (object.kind != Kind::Utf16String) return false;
  for (qsizetype i = 0; i < text.size(); ++i)
    if (bigEndian(object.body + 2 * i, 2) != quint8(text[i].toLatin1())) return false;
  return true;
}
