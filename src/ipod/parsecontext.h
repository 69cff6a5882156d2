#pragma once
// What the record readers of one load share: the database bytes, the cursor DBPos that every
// search starts from, and where they report (log, message pumping).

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

  void logText(Msg id) const { log.AppendLog(catalogue.text(id)); }
  void pump() const { view.pumpMessages(); }
  qint64 find(const char tag[4], qint64 from) const { return buffer.GetHeaderPos(tag, from, buffer.lastIndex()); }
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
