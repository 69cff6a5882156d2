/*
 * Walks the database's top-level records with ctx.DBPos as a shared cursor. CheckDatabaseHeader
 * finds the mhbd header, FindDataSet skips mhsd data sets of other types until it reaches the
 * wanted one, and OpenRecordList finds the list header inside that set and checks its declared
 * count against the remaining bytes. Each step leaves DBPos just past the header it found, so the
 * calls must come in that order. Failures log a message and return false or an empty list.
 */
#include "ipod/parsecontext.h"

namespace {
constexpr qint32 kDataSetTypeOffset = 12;
}

bool CheckDatabaseHeader(ParseContext& ctx) {
  const qint64 pos = ctx.find("mhbd", ctx.DBPos);
  if (pos < 0) {
    // A missing header also resets the cursor to the start of the buffer.
    ctx.DBPos = 0;
    return false;
  }
  qint32 headerLength = 0;
  qint32 totalLength = 0;
  try {
    headerLength = ctx.buffer.int32At(pos + 4);
    totalLength = ctx.buffer.int32At(pos + 8);
  } catch (const RecordOutOfRange&) {
    // A header whose length fields lie outside the buffer is rejected without a message.
    return false;
  }
  // A buffer shorter than the declared total is only logged, and parsing goes on.
  if (ctx.buffer.size() < totalLength) ctx.logText(Msg::SizeOfDatabaseUnvalid);
  if (headerLength <= 0) return false;  // a header that ends before it starts is no header
  // A header shorter than the total means data follows it. An equal or longer one means nothing
  // does.
  if (headerLength < totalLength) {
    ctx.DBPos = pos + headerLength;
    return true;
  }
  ctx.logText(Msg::OnlyHeaderAvailable);
  return false;
}

bool FindDataSet(ParseContext& ctx, qint32 type) {
  for (;;) {
    const qint64 pos = ctx.find("mhsd", ctx.DBPos);
    if (pos < 0) {
      ctx.logText(Msg::NoMhsdHeader);
      return false;
    }
    qint32 headerLength = 0;
    qint32 totalLength = 0;
    qint32 foundType = 0;
    try {
      headerLength = ctx.buffer.int32At(pos + 4);
      totalLength = ctx.buffer.int32At(pos + 8);
      foundType = ctx.buffer.int32At(pos + kDataSetTypeOffset);
    } catch (const RecordOutOfRange&) {
      ctx.logText(Msg::SongContainerSizeInvalid);
      return false;
    }
    if (foundType != type) {
      // A skipped data set that does not move the cursor past itself would be found again and
      // again: as good as no data set at all.
      if (!cursorPassesRecord(ctx.DBPos, totalLength, pos)) {
        ctx.logText(Msg::NoMhsdHeader);
        return false;
      }
      // The cursor moves by the skipped set's total length, and the search resumes from there.
      ctx.DBPos += totalLength;
      continue;
    }
    if (lengthIsDamaged(ctx.buffer, pos, totalLength) || headerLength <= 0) {
      ctx.logText(Msg::SongContainerSizeInvalid);
      return false;
    }
    ctx.DBPos = pos + headerLength;
    return true;
  }
}

RecordList OpenRecordList(ParseContext& ctx, qint32 dataSetType, const char tag[4], Msg missingList, Msg countInvalid,
                          qint64 smallestRecord) {
  if (!FindDataSet(ctx, dataSetType)) return {};
  const qint64 listPos = ctx.find(tag, ctx.DBPos);
  if (listPos < 0) {
    ctx.logText(missingList);
    return {};
  }
  qint32 declared = 0;
  qint32 headerLength = 0;
  try {
    headerLength = ctx.buffer.int32At(listPos + 4);
    declared = ctx.buffer.int32At(listPos + 8);
  } catch (const RecordOutOfRange&) {
    return {};
  }
  if (headerLength <= 0) return {};
  // Every record takes at least smallestRecord bytes. With 1000 bytes left and a 40-byte smallest
  // record, at most 25 records can be declared.
  const qint64 capacity = (ctx.buffer.size() - listPos) / smallestRecord;
  if (declared < 0 || declared > capacity) {
    logCount(ctx, countInvalid, declared);
    return {};
  }
  ctx.DBPos = listPos + headerLength;
  return {declared, capacity};
}

void logCount(ParseContext& ctx, Msg id, qint64 count) {
  ctx.log.AppendLog(ctx.catalogue.format(id, {QString::number(count)}));
}

std::optional<QString> ReadObjectString(ParseContext& ctx, qint64 pos, qint32 totalLength, qint32 stringLength,
                                        bool shared) {
  // The string fills the last stringLength bytes of its object. With pos 200, total 60 and string
  // 20, the read covers 240 through 259.
  if (stringLength > totalLength) return std::nullopt;
  const qint64 end = pos + totalLength;
  return shared ? ctx.readSharedString(end - stringLength, end - 1) : ctx.readString(end - stringLength, end - 1);
}
