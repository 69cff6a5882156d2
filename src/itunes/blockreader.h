#pragma once
// A read-only file for TagLib that reads whole blocks and keeps the last few: TagLib reads a song's
// head, its first frames and its end in many small steps, each a seek and a read through stdio,
// which this answers from a handful of reads at known offsets.

#include <taglib/tiostream.h>

#include <QByteArray>
#include <vector>

class BlockReader : public TagLib::IOStream {
 public:
  explicit BlockReader(const QByteArray& path);
  ~BlockReader() override;
  BlockReader(const BlockReader&) = delete;
  BlockReader& operator=(const BlockReader&) = delete;

  TagLib::FileName name() const override { return path_.constData(); }
  TagLib::ByteVector readBlock(unsigned long length) override;
  void writeBlock(const TagLib::ByteVector&) override {}
  void insert(const TagLib::ByteVector&, unsigned long, unsigned long) override {}
  void removeBlock(unsigned long, unsigned long) override {}
  bool readOnly() const override { return true; }
  bool isOpen() const override { return fd_ >= 0; }
  void seek(long offset, Position from) override;
  long tell() const override { return position_; }
  long length() override { return size_; }
  void truncate(long) override {}

 private:
  struct Block {
    long index = -1;
    TagLib::ByteVector bytes;
  };
  // The block of the file holding offset, read if it is not kept; null when it cannot be read.
  const TagLib::ByteVector* block(long index);

  QByteArray path_;
  int fd_ = -1;
  long size_ = 0;
  long position_ = 0;
  std::vector<Block> kept_;  // the most recently read last
};
