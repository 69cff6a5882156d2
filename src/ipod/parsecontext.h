#pragma once
// What the record readers of one load share: the database bytes, the cursor DBPos that every
// search starts from, and where they report (log, message pumping).

#include <algorithm>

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

  void logText(Msg id) const { log.AppendLog(catalogue.text(id)); }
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
};

// Checks the mhbd header; on success DBPos is just behind it.
bool CheckDatabaseHeader(ParseContext& ctx);
// Finds the data set (mhsd) of the given type from DBPos on, skipping others; on success DBPos is
// just behind its header.
bool FindDataSet(ParseContext& ctx, qint32 type);

// Finds the data set of the given type and the list record (mhlt, mhlp) that opens it, and reads
// how many records the list declares; DBPos ends just behind the list's header. Returns -1 when
// either is missing (logging missingList for the list) or the list is damaged, including a count
// of records that the rest of the file could not hold at smallestRecord bytes each.
qint32 OpenRecordList(ParseContext& ctx, qint32 dataSetType, const char tag[4], Msg missingList, qint64 smallestRecord);

// A record's stated header or total length that cannot be right: it would not move the cursor
// forward or it reaches past the end of the file.
inline bool lengthIsDamaged(const DBBuffer& buffer, qint64 position, qint32 length) {
  return length <= 0 || position + length > buffer.size();
}
