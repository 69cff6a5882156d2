#include "ipod/dbbuffer.h"

#include <QByteArrayView>
#include <algorithm>
#include <cstring>

qint64 DBBuffer::GetHeaderPos(const char tag[4], qint64 from, qint64 to) const {
  constexpr qint64 n = 4;
  if (to - n < from) return -1;
  const qint64 first = std::max<qint64>(from, 0);
  // The tag must end at or before `to - 1` and inside the buffer.
  const qint64 lastStart = std::min(to - n, size() - n);
  if (lastStart < first) return -1;
  // In a sound file the record sought starts right at the cursor: one comparison instead of a search.
  if (std::memcmp(bytes_.constData() + first, tag, n) == 0) return first;
  const qsizetype found = QByteArrayView(bytes_).sliced(first, lastStart - first + n).indexOf(QByteArrayView(tag, n));
  return found < 0 ? -1 : first + found;
}

qint32 DBBuffer::int32At(qint64 pos) const { return static_cast<qint32>(uint32At(pos)); }

quint32 DBBuffer::uint32At(qint64 pos) const {
  if (pos < 0 || pos > size() - 4) throw RecordOutOfRange{};
  const auto* p = reinterpret_cast<const uchar*>(bytes_.constData() + pos);
  return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

quint8 DBBuffer::byteAt(qint64 pos) const {
  if (pos < 0 || pos >= size()) throw RecordOutOfRange{};
  return static_cast<quint8>(bytes_.at(pos));
}

QString DBBuffer::ReadString(qint64 start, qint64 end) const {
  if (start < 0 || start > lastIndex() || end - 1 < start) return QString();
  // Only pairs that lie wholly inside the buffer are decoded.
  const qint64 units = std::min<qint64>((end - start + 1) / 2, (size() - start) / 2);
  QString text(static_cast<qsizetype>(units), Qt::Uninitialized);
  auto* out = reinterpret_cast<char16_t*>(text.data());
  const auto* p = reinterpret_cast<const uchar*>(bytes_.constData() + start);
  qsizetype kept = 0;
  for (qint64 j = 0; j < units; ++j) {
    const auto unit = static_cast<char16_t>(p[2 * j] | (p[2 * j + 1] << 8));
    if (unit != 0) out[kept++] = unit;
  }
  text.truncate(kept);
  return text;
}
