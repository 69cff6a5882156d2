#pragma once
// What the record readers of one load share: the database bytes, the cursor DBPos that every
// search starts from, and where they report (log, message pumping).

#include <QByteArrayView>
#include <QHash>
#include <algorithm>
#include <optional>

#include "core/catalogue.h"
#include "core/log.h"
#include "core/runview.h"
#include "ipod/dbbuffer.h"

struct ParseContext {
  DBBuffer buffer;
  qint64 DBPos = 0;
  const Catalogue& catalogue;
  Log& log;
  RunView& view;
  // The work of the parse so far: bytes the tag searches examined, records read and table entries
  // made. Whatever the bytes say, it must stay in proportion to the file; tests and the fuzz target
  // hold the readers to that without timing them.
  qint64 work = 0;
  // Damaged records are logged one by one, but a file damaged throughout would get a log line for
  // every few bytes: hundreds of thousands of lines, each written to the log file, for a few
  // megabytes. Past kDamageLines lines one more says that the rest goes unlogged.
  static constexpr qint32 kDamageLines = 100;
  qint32 damageLogged = 0;

  void logText(Msg id) const { log.AppendLog(catalogue.text(id)); }
  void logDamage(const QString& line) {
    if (damageLogged < kDamageLines) log.AppendLog(line);
    if (damageLogged == kDamageLines) logText(Msg::FurtherDamageNotLogged);
    if (damageLogged <= kDamageLines) ++damageLogged;
  }
  void logDamage(Msg id) { logDamage(catalogue.text(id)); }
  void pump() const { view.pumpMessages(); }
  // The tag search from `from` to `to` (see DBBuffer::GetHeaderPos), counted as work.
  qint64 search(const char tag[4], qint64 from, qint64 to) {
    const qint64 found = buffer.GetHeaderPos(tag, from, to);
    const qint64 first = std::max<qint64>(from, 0);
    const qint64 last = found >= 0 ? found + 4 : std::min(to, buffer.size());
    work += std::max<qint64>(last - first, 0) + 1;
    return found;
  }
  qint64 find(const char tag[4], qint64 from) { return search(tag, from, buffer.lastIndex()); }
  // The string that fills an object's last bytes, counted as work.
  QString readString(qint64 start, qint64 end) {
    if (start >= 0 && start <= buffer.lastIndex())
      work += std::max<qint64>(std::min(end, buffer.lastIndex()) - start + 1, 0);
    return buffer.ReadString(start, end);
  }

  // Texts that recur from song to song (artists, albums, genres, composers, comments) are decoded
  // once and shared by every song whose object holds the same bytes: one string in place of
  // thousands of copies, each an allocation of its own. The keys are views into the buffer and are
  // read only while it is; at most kSharedTexts of them are kept, whatever the file holds.
  static constexpr qsizetype kSharedTexts = 1 << 16;
  QHash<QByteArrayView, QString> sharedTexts{};
  // readString for such texts, with the same result.
  QString readSharedString(qint64 start, qint64 end) {
    if (start < 0 || start > buffer.lastIndex() || end - 1 < start) return readString(start, end);
    // The bytes ReadString decodes lie inside these, so equal bytes decode to equal texts.
    const QByteArrayView raw = buffer.bytes().sliced(start, std::min(end, buffer.lastIndex()) - start + 1);
    const auto known = sharedTexts.constFind(raw);
    if (known != sharedTexts.cend()) {
      work += raw.size();
      return known.value();
    }
    QString text = readString(start, end);
    if (sharedTexts.size() < kSharedTexts) sharedTexts.insert(raw, text);
    return text;
  }
};

// Checks the mhbd header; on success DBPos is just behind it.
bool CheckDatabaseHeader(ParseContext& ctx);
// Finds the data set (mhsd) of the given type from DBPos on, skipping others; on success DBPos is
// just behind its header.
bool FindDataSet(ParseContext& ctx, qint32 type);

// A list record (mhlt, mhlp): how many records it declares, and how many the rest of the file could
// hold at the smallest size such a record can have.
struct RecordList {
  qint32 declared = -1;  // -1: the list is missing or damaged
  qint64 capacity = 0;
};

// Finds the data set of the given type and the list record that opens it; DBPos ends just behind
// the list's header. A missing list logs missingList; a declared count that is negative or above
// the capacity is damage and logs countInvalid with the count.
RecordList OpenRecordList(ParseContext& ctx, qint32 dataSetType, const char tag[4], Msg missingList, Msg countInvalid,
                          qint64 smallestRecord);

// Logs a catalogue text that names a count (its %d).
void logCount(ParseContext& ctx, Msg id, qint64 count);

// A record's stated header or total length that cannot be right: it would not move the cursor
// forward or it reaches past the end of the file.
inline bool lengthIsDamaged(const DBBuffer& buffer, qint64 position, qint32 length) {
  return length <= 0 || position + length > buffer.size();
}

// Where a loop moves its cursor by a record's stated length from where the cursor stood rather than
// from where the record was found, the move must get past the record: otherwise the next search
// finds the same record again, and a record far ahead of the cursor would be found once per byte
// of the gap, each time searching the whole gap. A record that falls short is damage.
inline bool cursorPassesRecord(qint64 cursor, qint32 length, qint64 found) { return cursor + length > found; }

// The text of a string data object at pos: its last stringLength bytes (the length it states at
// offset 28). Empty when that length is negative; nothing when it is longer than the object, which
// would read the records before it. A text that recurs (shared) comes from ParseContext's shared
// texts.
std::optional<QString> ReadObjectString(ParseContext& ctx, qint64 pos, qint32 totalLength, qint32 stringLength,
                                        bool shared = false);
