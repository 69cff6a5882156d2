#include "support/besidefilesbuilder.h"

#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {
void put32(QByteArray& bytes, qsizetype pos, quint32 value, BesideByteOrder order) {
  if (order == BesideByteOrder::Little)
    qToLittleEndian(value, bytes.data() + pos);
  else
    qToBigEndian(value, bytes.data() + pos);
}

// The header of both kinds of file: tag, header length, entry length and count, padded to the header
// length (at least the 16 bytes of its fields). A swapped file holds its tag reversed, as it holds every number.
QByteArray header(QByteArray tag, quint32 headerLength, quint32 entryLength, quint32 count, BesideByteOrder order) {
  if (order == BesideByteOrder::Swapped) std::reverse(tag.begin(), tag.end());
  // A header length too large to write out is a header that promises more than the file holds.
  const qsizetype written = headerLength <= 4096 ? std::max<qsizetype>(headerLength, 16) : 16;
  QByteArray bytes(written, '\0');
  bytes.replace(0, 4, tag.left(4));
  put32(bytes, 4, headerLength, order);
  put32(bytes, 8, entryLength, order);
  put32(bytes, 12, count, order);
  return bytes;
}

// An entry of the stated length; one too long to write out is cut (the file then promises more).
QByteArray entry(const QList<quint32>& fields, quint32 length, BesideByteOrder order) {
  QByteArray bytes(std::min<quint32>(length, 4096), '\0');
  for (qsizetype i = 0; i < fields.size() && 4 * i + 4 <= bytes.size(); ++i) put32(bytes, 4 * i, fields[i], order);
  return bytes;
}

QByteArray bigEndian(quint64 value, int width) {
  QByteArray bytes(width, '\0');
  for (int i = width - 1; i >= 0; --i, value >>= 8) bytes[i] = char(value & 0xff);
  return bytes;
}

// The keys of a track dictionary in the order the iPod writes them, with an unused one among them.
const char* const kKeys[] = {"persistentID", "playCount", "playMacOSDate", "skipCount", "userRating", "tracks"};
}  // namespace

QByteArray playCountsBytes(const PlayCountsFile& f) {
  const quint32 count = f.declaredCount.value_or(quint32(f.entries.size()));
  QByteArray bytes = header(f.tag, f.headerLength, f.entryLength, count, f.order);
  for (const PlayCountsEntry& e : f.entries)
    bytes +=
        entry({e.plays, e.lastPlayed, e.bookmark, e.rating, e.unknown, e.skips, e.lastSkipped}, f.entryLength, f.order);
  return bytes;
}

QByteArray onTheGoBytes(const OnTheGoFile& f) {
  const quint32 count = f.declaredCount.value_or(quint32(f.positions.size()));
  QByteArray bytes = header(f.tag, f.headerLength, f.entryLength, count, f.order);
  for (const quint32 position : f.positions) bytes += entry({position}, f.entryLength, f.order);
  return bytes;
}

QByteArray playCountsXmlPlist(const QList<PlistTrack>& tracks) {
  QByteArray xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n<dict>\n\t<key>format</key>\n\t<integer>1</integer>\n\t<key>tracks</key>\n\t<array>\n";
  const auto put = [&xml](const char* key, const QByteArray& value) {
    xml += QByteArray("\t\t\t<key>") + key + "</key>\n\t\t\t<integer>" + value + "</integer>\n";
  };
  for (const PlistTrack& t : tracks) {
    xml += "\t\t<dict>\n";
    if (t.persistentId) put("persistentID", QByteArray::number(qint64(*t.persistentId)));
    if (t.playCount) put("playCount", QByteArray::number(*t.playCount));
    if (t.playDate) put("playMacOSDate", QByteArray::number(*t.playDate));
    xml += "\t\t\t<key>playedState</key>\n\t\t\t<true/>\n";
    if (t.userRating) put("userRating", QByteArray::number(*t.userRating));
    xml += "\t\t</dict>\n";
  }
  xml += "\t</array>\n</dict>\n</plist>\n";
  return xml;
}

QByteArray playCountsBinaryPlist(const QList<PlistTrack>& tracks) {
  QList<QByteArray> objects;
  const auto add = [&objects](const QByteArray& object) {
    objects << object;
    return quint64(objects.size() - 1);
  };
  const auto countMarker = [](int kind, qsizetype count) {
    if (count < 15) return QByteArray(1, char(kind << 4 | int(count)));
    return QByteArray(1, char(kind << 4 | 0xf)) + char(0x11) + bigEndian(quint64(count), 2);
  };
  const auto integer = [&add](quint64 value, bool beyondSigned) {
    // A value above the signed 64-bit range takes the 16-byte form, its high half zero.
    return beyondSigned ? add(QByteArray(1, char(0x14)) + QByteArray(8, '\0') + bigEndian(value, 8))
                        : add(QByteArray(1, char(0x13)) + bigEndian(value, 8));
  };
  QList<quint64> keys;
  for (const char* key : kKeys) keys << add(countMarker(0x5, qsizetype(strlen(key))) + key);
  QList<quint64> dictionaries;
  for (const PlistTrack& t : tracks) {
    QList<std::pair<quint64, quint64>> entries;
    if (t.persistentId) entries.append({keys[0], integer(*t.persistentId, *t.persistentId > quint64(INT64_MAX))});
    if (t.playCount) entries.append({keys[1], integer(quint64(*t.playCount), false)});
    if (t.playDate) entries.append({keys[2], integer(quint64(*t.playDate), false)});
    entries.append({keys[3], integer(0, false)});
    if (t.userRating) entries.append({keys[4], integer(quint64(*t.userRating), false)});
    QByteArray dict = countMarker(0xd, entries.size());
    for (const auto& e : entries) dict += bigEndian(e.first, 2);
    for (const auto& e : entries) dict += bigEndian(e.second, 2);
    dictionaries << add(dict);
  }
  QByteArray array = countMarker(0xa, dictionaries.size());
  for (const quint64 d : dictionaries) array += bigEndian(d, 2);
  const quint64 arrayIndex = add(array);
  const quint64 top = add(countMarker(0xd, 1) + bigEndian(keys[5], 2) + bigEndian(arrayIndex, 2));

  QByteArray bytes = "bplist00";
  QList<quint64> offsets;
  for (const QByteArray& o : objects) {
    offsets << quint64(bytes.size());
    bytes += o;
  }
  const quint64 table = quint64(bytes.size());
  for (const quint64 offset : offsets) bytes += bigEndian(offset, 4);
  bytes += QByteArray(6, '\0') + char(4) + char(2);
  bytes += bigEndian(quint64(objects.size()), 8) + bigEndian(top, 8) + bigEndian(table, 8);
  return bytes;
}
