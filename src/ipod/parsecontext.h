#pragma once
// What the record readers of one load share: the database bytes, the cursor DBPos that every
// search starts from, and where they report (log, message pumping).

#include "app/catalogue.h"
#include "app/log.h"
#include "app/runview.h"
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

// A record's stated header or total length that cannot be right: it would not move the cursor
// forward or it reaches past the end of the file.
inline bool lengthIsDamaged(const DBBuffer& buffer, qint64 position, qint32 length) {
  return length <= 0 || position + length > buffer.size();
}
