#pragma once
// The raw iTunesDB bytes of a load and the primitives every record reader shares: the tag search,
// bounded little-endian field reads and the decoding of string data objects. Nothing here reads
// outside the buffer: a field that does not lie wholly inside it raises RecordOutOfRange, which the
// record readers turn into their "damaged record" paths.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

struct RecordOutOfRange {};

class DBBuffer {
 public:
  DBBuffer() = default;
  // Holds its own bytes.
  explicit DBBuffer(QByteArray bytes) : owned_(std::move(bytes)), bytes_(owned_) {}
  // Reads bytes that the caller keeps alive and unchanged for the buffer's life, such as a mapped file.
  explicit DBBuffer(QByteArrayView bytes) : bytes_(bytes) {}
  DBBuffer(const DBBuffer& other) : owned_(other.owned_), bytes_(other.owned_.isNull() ? other.bytes_ : owned_) {}
  DBBuffer& operator=(const DBBuffer& other) {
    owned_ = other.owned_;
    bytes_ = other.owned_.isNull() ? other.bytes_ : QByteArrayView(owned_);
    return *this;
  }

  qint64 size() const { return bytes_.size(); }
  qint64 lastIndex() const { return bytes_.size() - 1; }
  QByteArrayView bytes() const { return bytes_; }
  void release() {
    bytes_ = QByteArrayView();
    owned_ = QByteArray();
  }

  // Smallest position i with from <= i <= to - 4 where the tag starts, or -1. Callers pass as `to`
  // the last index of the buffer or the end of an enclosing record; the search never looks past the
  // buffer whatever they pass.
  qint64 GetHeaderPos(const char tag[4], qint64 from, qint64 to) const;

  // Signed 32-bit little-endian value at pos; throws RecordOutOfRange when it is not inside.
  qint32 int32At(qint64 pos) const;
  quint32 uint32At(qint64 pos) const;
  quint8 byteAt(qint64 pos) const;

  // Decodes UTF-16 LE code units from start up to end (inclusive pairs only), dropping zero units.
  QString ReadString(qint64 start, qint64 end) const;

 private:
  QByteArray owned_;
  QByteArrayView bytes_;
};
