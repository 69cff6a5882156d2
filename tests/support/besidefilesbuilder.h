#pragma once
// Bytes of the files an iPod writes beside its database between syncs, for the tests of their
// readers, the load benchmark and fuzz seeds: "Play Counts", the On-The-Go playlist files and
// "PlayCounts.plist" in XML and binary form. Everything a test does not set is written the way the
// iPod writes it; the knobs give the damage a test is about.

#include <QByteArray>
#include <QList>
#include <optional>

enum class BesideByteOrder { Little, Swapped };

// One "Play Counts" entry; the fields past the entry length are left out.
struct PlayCountsEntry {
  quint32 plays = 0;
  quint32 lastPlayed = 0;  // seconds since 1 January 1904
  quint32 bookmark = 0;
  quint32 rating = 0;  // from entry length 0x10 on
  quint32 unknown = 0;
  quint32 skips = 0;  // from entry length 0x1c on
  quint32 lastSkipped = 0;
};

struct PlayCountsFile {
  QList<PlayCountsEntry> entries = {};
  quint32 entryLength = 0x1c;
  BesideByteOrder order = BesideByteOrder::Little;
  quint32 headerLength = 0x60;
  std::optional<quint32> declaredCount = {};
  QByteArray tag = "mhdp";  // as the little-endian file reads it
};
QByteArray playCountsBytes(const PlayCountsFile& file);

struct OnTheGoFile {
  QList<quint32> positions = {};
  BesideByteOrder order = BesideByteOrder::Little;
  quint32 headerLength = 0x14;
  quint32 entryLength = 4;
  std::optional<quint32> declaredCount = {};
  QByteArray tag = "mhpo";
};
QByteArray onTheGoBytes(const OnTheGoFile& file);

// One dictionary of the "tracks" array; an unset value is left out of the dictionary.
struct PlistTrack {
  std::optional<quint64> persistentId = {};
  std::optional<qint64> playCount = {};
  std::optional<qint64> playDate = {};  // "playMacOSDate"
  std::optional<qint64> userRating = {};
};
QByteArray playCountsXmlPlist(const QList<PlistTrack>& tracks);
QByteArray playCountsBinaryPlist(const QList<PlistTrack>& tracks);
