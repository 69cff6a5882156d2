#pragma once
// A whole file seen in memory through a read-only mapping: its bytes come straight from the page
// cache, without a second copy and without first touching a freshly allocated buffer.
//
// A mapped file that shrinks while it is mapped (the device is pulled out, another program truncates
// it) would stop the program with SIGBUS at the first read past its new end. Here such a read yields
// zero bytes instead, and the file remembers that it lost bytes, so its reader can report an
// unreadable file rather than crash. The protection is process-wide and costs nothing until a read
// actually faults.

#include <QByteArrayView>
#include <QString>

class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Maps the whole file read-only; false when it cannot be opened, sized or mapped. An empty file
  // maps to no bytes. A mapping held before is released first.
  bool map(const QString& path);
  void unmap();

  QByteArrayView bytes() const { return {data_, size_}; }
  qint64 size() const { return size_; }

  // Reads the bytes [from, from + length) from the device into memory now, so that a reader can show
  // progress and stay responsive while the file comes in. False when they could not all be read,
  // such as when the file has shrunk below them.
  bool load(qint64 from, qint64 length);

  // Whether every byte seen so far was the file's: false once a read fell past a shrunken end and
  // got zeros in place of the file's bytes.
  bool intact() const;

 private:
  const char* data_ = nullptr;
  qint64 size_ = 0;
  qint64 mappedLength_ = 0;  // size_ rounded up to whole pages
  int slot_ = -1;            // this mapping's entry in the process-wide table of guarded mappings
};
