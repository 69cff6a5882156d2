#include "ipod/parsecontext.h"

namespace {
constexpr qint32 kDataSetTypeOffset = 12;
}

bool CheckDatabaseHeader(ParseContext& ctx) {
  const qint64 pos = ctx.find("mhbd", ctx.DBPos);
  if (pos < 0) {
    ctx.DBPos = 0;
    return false;
  }
  qint32 headerLength = 0;
  qint32 totalLength = 0;
  try {
    headerLength = ctx.buffer.int32At(pos + 4);
    totalLength = ctx.buffer.int32At(pos + 8);
  } catch (const RecordOutOfRange&) {
    return false;
  }
  if (ctx.buffer.size() < totalLength) ctx.logText(Msg::SizeOfDatabaseUnvalid);
  if (headerLength <= 0) return false;  // a header that ends before it starts is no header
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
      // A skipped data set that does not move the cursor would be found again and again.
      if (totalLength <= 0) {
        ctx.logText(Msg::NoMhsdHeader);
        return false;
      }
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

qint32 OpenRecordList(ParseContext& ctx, qint32 dataSetType, const char tag[4], Msg missingList,
                      qint64 smallestRecord) {
  if (!FindDataSet(ctx, dataSetType)) return -1;
  const qint64 listPos = ctx.find(tag, ctx.DBPos);
  if (listPos < 0) {
    ctx.logText(missingList);
    return -1;
  }
  qint32 declared = 0;
  qint32 headerLength = 0;
  try {
    headerLength = ctx.buffer.int32At(listPos + 4);
    declared = ctx.buffer.int32At(listPos + 8);
  } catch (const RecordOutOfRange&) {
    return -1;
  }
  if (headerLength <= 0 || declared < 0 || declared > (ctx.buffer.size() - listPos) / smallestRecord) return -1;
  ctx.DBPos = listPos + headerLength;
  return declared;
}
