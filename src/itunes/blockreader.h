#pragma once
// A read-only file for TagLib that reads whole blocks and keeps the last few: TagLib reads a song's
// head, its first frames and its end in many small steps, each a seek and a read through stdio,
// which this answers from a handful of reads at known offsets. A file no larger than the blocks it
// keeps is read whole in one go, and its content can be handed on to whoever reads it next.

#include <taglib/tiostream.h>

#include <QByteArray>
#include <optional>
#include <vector>

#include "platform/filecontent.h"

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

  // The whole file as it was read, when it was small enough to be read whole and was read to its
  // end; nothing otherwise.
  std::optional<FileContent> content() const;
  // What the opened file was when it was opened (its fstat); zeros when it could not be opened.
  const struct stat& facts() const { return facts_; }

 private:
  struct Block {
    long index = -1;
    TagLib::ByteVector bytes;
  };
  // The block of the file holding offset, read if it is not kept; null when it cannot be read.
  const TagLib::ByteVector* block(long index);

  // Reads a small file whole into whole_ the first time it is asked for.
  bool readWhole();

  QByteArray path_;
  struct stat facts_ {};
  QByteArray whole_;
  bool wholeRead_ = false;
  int fd_ = -1;
  long size_ = 0;
  long position_ = 0;
  std::vector<Block> kept_;  // the most recently read last
};
