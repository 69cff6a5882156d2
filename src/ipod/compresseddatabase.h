#pragma once
// The compressed database of later iPods (the nano from its fifth generation on), kept in
// iPod_Control/iTunes/iTunesCDB: the usual mhbd header, then every data set in one zlib stream. The
// header's flag at kCompressedFlagOffset says so, and its total length is that of the file as
// stored. Inflated, the body is exactly what an iTunesDB holds behind the same header, so the record
// readers walk it unchanged.
//
// The bytes come from a device that may be damaged or hostile: the stream must end exactly where the
// header says the file ends, and what it inflates to is bounded, so a few kilobytes built to unpack
// to gigabytes stop long before they take the memory.

#include <QByteArray>
#include <QByteArrayView>
#include <functional>

inline constexpr qint64 kCompressedFlagOffset = 0xa8;

enum class InflateStatus {
  Inflated,
  SizeMismatch,  // the header's total length is not where the stream ends (a cut or padded file)
  Damaged,       // the stream does not inflate
  TooLarge,      // the stream inflates beyond inflatedSizeLimit
  Cancelled,     // keepGoing said stop
};

struct InflatedDatabase {
  InflateStatus status = InflateStatus::Damaged;
  // On success: the header (its flag cleared, its total length that of these bytes) and the body.
  QByteArray bytes;
  qint64 limit = 0;  // the bound this file's body was held to
};

// Whether the file starts with an mhbd header that marks its body as compressed.
bool isCompressedDatabase(QByteArrayView file);

// The most a stored body of compressedBytes may inflate to. Real databases shrink about six times;
// the bound leaves room for far more than that and for the largest libraries an iPod can hold, and
// stays far below what a deflate stream could claim.
qint64 inflatedSizeLimit(qint64 compressedBytes);

// Inflates a file for which isCompressedDatabase holds. keepGoing is asked before the stream is
// inflated in one pass (a large library takes a few tens of milliseconds), and between pieces of
// about a megabyte of output where a damaged stream is inflated piece by piece to tell why it
// fails (to keep a window alive); returning false cancels.
InflatedDatabase inflateDatabase(QByteArrayView file, const std::function<bool()>& keepGoing = {});
