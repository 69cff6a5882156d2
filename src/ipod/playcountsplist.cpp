/*
 * Reads a play-counts property list in either of its two encodings. ReadPlayCountsPlist picks the
 * binary or the XML reader; each walks the root dictionary to its "tracks" array and feeds the
 * integers of every track dictionary into a TrackValues. TrackValues drops out-of-range values as
 * they arrive and calls found only once a persistent id was seen. Structural damage makes a reader
 * return false, possibly after found has already been called for earlier tracks.
 */
#include "ipod/playcountsplist.h"

#include <QByteArray>
#include <QXmlStreamReader>
#include <limits>
#include <optional>
#include <vector>

#include "ipod/binaryplist.h"

namespace {
// Other stands for every key not listed in kTrackKeys; such values are passed to set and ignored.
enum class TrackKey { Other, PersistentID, PlayCount, PlayDate, UserRating };

constexpr struct {
  QLatin1StringView name;
  TrackKey key;
} kTrackKeys[] = {
    {QLatin1StringView("persistentID"), TrackKey::PersistentID},
    {QLatin1StringView("playCount"), TrackKey::PlayCount},
    {QLatin1StringView("playMacOSDate"), TrackKey::PlayDate},
    {QLatin1StringView("userRating"), TrackKey::UserRating},
};
constexpr qint64 kHighestRating = 100;
// Counts and times must fit the 32-bit fields of RecordedPlays: a value of -1 or 4294967296 leaves
// the field as it was.
constexpr qint64 kLargest32 = std::numeric_limits<quint32>::max();

// The integers of one track dictionary that matter here.
class TrackValues {
 public:
  // A repeated key overwrites an earlier valid value, but an out-of-range repeat is ignored and
  // the earlier value stays.
  void set(TrackKey key, qint64 value) {
    switch (key) {
      case TrackKey::PersistentID:
        // The cast restores the bit pattern, so an id that xmlInteger turned negative comes back
        // as the original unsigned 64-bit id.
        persistentID_ = quint64(value);
        break;
      case TrackKey::PlayCount:
        if (value >= 0 && value <= kLargest32) plays_.plays = quint32(value);
        break;
      case TrackKey::PlayDate:
        if (value >= 0 && value <= kLargest32) plays_.lastPlayed = quint32(value);
        break;
      case TrackKey::UserRating:
        // A rating of 0 means unchanged on the iPod, so it is not stored and the rating stays
        // unset.
        if (value > 0 && value <= kHighestRating) plays_.rating = quint8(value);
        break;
      case TrackKey::Other:
        break;
    }
  }
  void report(const std::function<void(quint64, const RecordedPlays&)>& found) const {
    // A dictionary without persistentID is dropped; an id of 0 is still reported because only
    // presence is checked.
    if (persistentID_) found(*persistentID_, plays_);
  }

 private:
  std::optional<quint64> persistentID_;
  RecordedPlays plays_;
};

template <typename Matches>
TrackKey trackKey(Matches matches) {
  for (const auto& k : kTrackKeys)
    if (matches(k.name)) return k.key;
  return TrackKey::Other;
}

// An <integer> element's text: decimal, signed, or unsigned above the signed range (a 64-bit id).
std::optional<qint64> xmlInteger(const QString& text) {
  bool ok = false;
  const QString trimmed = text.trimmed();
  // Signed parsing comes first; "18446744073709551615" fails it, succeeds as unsigned and returns
  // as -1, which TrackValues casts back.
  const qint64 value = trimmed.toLongLong(&ok);
  if (ok) return value;
  const quint64 unsignedValue = trimmed.toULongLong(&ok);
  if (ok) return qint64(unsignedValue);
  return std::nullopt;
}

// Reads the key of a dictionary entry and moves to the start of its value; false at the
// dictionary's end or on damage (the reader's error tells them apart).
bool nextEntry(QXmlStreamReader& xml, QString& key) {
  if (!xml.readNextStartElement()) return false;
  if (xml.name() != QLatin1StringView("key")) {
    xml.raiseError(QStringLiteral("A dictionary entry without its key."));
    return false;
  }
  key = xml.readElementText();
  // After readElementText the reader stands on the key's end tag, so the next start element is the
  // entry's value.
  if (xml.readNextStartElement()) return true;
  if (!xml.hasError()) xml.raiseError(QStringLiteral("A dictionary key without its value."));
  return false;
}

void readXmlTrack(QXmlStreamReader& xml, const std::function<void(quint64, const RecordedPlays&)>& found) {
  TrackValues values;
  QString key;
  while (nextEntry(xml, key)) {
    const TrackKey which = trackKey([&key](QLatin1StringView name) { return key == name; });
    // A known key whose value is not an <integer> is skipped as well.
    if (which == TrackKey::Other || xml.name() != QLatin1StringView("integer")) {
      xml.skipCurrentElement();
      continue;
    }
    if (const std::optional<qint64> value = xmlInteger(xml.readElementText())) values.set(which, *value);
  }
  // On a reader error the half-read track is not reported; tracks before it already were.
  if (!xml.hasError()) values.report(found);
}

bool readXml(QByteArrayView bytes, const std::function<void(quint64, const RecordedPlays&)>& found) {
  QXmlStreamReader xml(QByteArray::fromRawData(bytes.data(), bytes.size()));
  // The first element must be <plist> and its first child the root <dict>.
  if (!xml.readNextStartElement() || xml.name() != QLatin1StringView("plist")) return false;
  if (!xml.readNextStartElement() || xml.name() != QLatin1StringView("dict")) return false;
  bool tracksRead = false;
  QString key;
  while (nextEntry(xml, key)) {
    if (key != QLatin1StringView("tracks") || xml.name() != QLatin1StringView("array")) {
      xml.skipCurrentElement();
      continue;
    }
    while (xml.readNextStartElement()) {
      if (xml.name() == QLatin1StringView("dict"))
        readXmlTrack(xml, found);
      else
        xml.skipCurrentElement();
    }
    // Every "tracks" array is read, not only the first; any one of them is enough for success.
    tracksRead = true;
  }
  // A well-formed file without a "tracks" array still fails.
  return tracksRead && !xml.hasError();
}

bool readBinary(QByteArrayView bytes, const std::function<void(quint64, const RecordedPlays&)>& found) {
  BinaryPlist plist;
  if (!plist.open(bytes)) return false;
  const std::optional<BinaryPlist::Object> root = plist.object(plist.topObject());
  if (!root || root->kind != BinaryPlist::Kind::Dictionary) return false;
  std::optional<BinaryPlist::Object> tracks;
  // Keys occupy references 0..count-1 and their values count..2*count-1; the loop ends at the
  // first "tracks" key.
  for (quint64 i = 0; i < root->count && !tracks; ++i) {
    const std::optional<quint64> keyRef = plist.reference(*root, i);
    const std::optional<BinaryPlist::Object> key = keyRef ? plist.object(*keyRef) : std::nullopt;
    // A key that cannot be resolved fails the file even if it comes before "tracks".
    if (!key) return false;
    if (!plist.stringEquals(*key, QLatin1StringView("tracks"))) continue;
    const std::optional<quint64> valueRef = plist.reference(*root, root->count + i);
    tracks = valueRef ? plist.object(*valueRef) : std::nullopt;
    if (!tracks) return false;
  }
  if (!tracks || tracks->kind != BinaryPlist::Kind::Array) return false;

  // Each dictionary is read once: a list whose array names the same one again and again would
  // otherwise cost its size once per mention.
  std::vector<bool> visited(plist.objectCount());
  for (quint64 i = 0; i < tracks->count; ++i) {
    const std::optional<quint64> ref = plist.reference(*tracks, i);
    const std::optional<BinaryPlist::Object> track = ref ? plist.object(*ref) : std::nullopt;
    if (!track) return false;
    // Non-dictionary entries in the array are skipped, not treated as damage.
    if (track->kind != BinaryPlist::Kind::Dictionary) continue;
    // A dictionary named twice fails the whole file.
    if (visited[*ref]) return false;
    visited[*ref] = true;
    TrackValues values;
    for (quint64 k = 0; k < track->count; ++k) {
      const std::optional<quint64> keyRef = plist.reference(*track, k);
      const std::optional<quint64> valueRef = plist.reference(*track, track->count + k);
      const std::optional<BinaryPlist::Object> key = keyRef ? plist.object(*keyRef) : std::nullopt;
      const std::optional<BinaryPlist::Object> value = valueRef ? plist.object(*valueRef) : std::nullopt;
      if (!key || !value) return false;
      const TrackKey which = trackKey([&](QLatin1StringView name) { return plist.stringEquals(*key, name); });
      // Only integer values are kept; trackKey maps unknown names to Other, which set ignores.
      if (value->kind == BinaryPlist::Kind::Integer) values.set(which, value->integer);
    }
    values.report(found);
  }
  return true;
}
}  // namespace

bool ReadPlayCountsPlist(QByteArrayView bytes, const std::function<void(quint64, const RecordedPlays&)>& found) {
  // The binary signature decides the reader; anything else is parsed as XML.
  return BinaryPlist::isBinaryPlist(bytes) ? readBinary(bytes, found) : readXml(bytes, found);
}
