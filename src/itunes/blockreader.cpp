/*
 * Serves TagLib's reads of a file opened read-only, either from a single whole read of a small
 * file or from 64 KiB blocks read with pread and kept in a short list. The constructor opens the
 * file and keeps its fstat and size; readBlock chooses between the two paths; seek and tell only
 * move position_.
 */
#include "itunes/blockreader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

constexpr long kBlockBytes = 64 * 1024;
// The head, the first frames and the end, with room for a tag that spans two blocks.
constexpr std::size_t kKeptBlocks = 4;
// A file no larger than this is read whole at its first read: the blocks kept would hold most of it.
constexpr long kWholeBytes = kBlockBytes * static_cast<long>(kKeptBlocks);

// Reads up to wanted bytes at offset into into; the count read, short only at the end of the file
// or on an error.
long readAt(int fd, char* into, long wanted, long offset) {
  long got = 0;
  while (got < wanted) {
    const ssize_t n = ::pread(fd, into + got, static_cast<size_t>(wanted - got), offset + got);
    // A read interrupted by a signal is retried; 0 (end of file) or an error ends the loop with
    // what was read so far.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += n;
  }
  return got;
}

}  // namespace

BlockReader::BlockReader(const QByteArray& path) : path_(path) {
  fd_ = ::open(path_.constData(), O_RDONLY | O_CLOEXEC);
  // Anything but a regular file (a folder, a device) is closed and counts as not opened: isOpen is
  // false and the size stays 0.
  if (fd_ >= 0 && (::fstat(fd_, &facts_) != 0 || !S_ISREG(facts_.st_mode))) {
    ::close(fd_);
    fd_ = -1;
  }
  if (fd_ >= 0) size_ = static_cast<long>(facts_.st_size);
}

BlockReader::~BlockReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool BlockReader::readWhole() {
  // With 64 KiB blocks and 4 kept, a file of up to 262144 bytes is read whole.
  if (size_ > kWholeBytes) return false;
  if (!wholeRead_) {
    // Set before the read, so a short or failed read is not tried again.
    wholeRead_ = true;
    whole_.resize(size_);
    // Shrinks to what was read; a short read leaves whole_ smaller than size_, which content
    // refuses.
    whole_.resize(readAt(fd_, whole_.data(), size_, 0));
  }
  return true;
}

std::optional<FileContent> BlockReader::content() const {
  if (!wholeRead_ || whole_.size() != size_) return std::nullopt;
  return FileContent{facts_, whole_};
}

const TagLib::ByteVector* BlockReader::block(long index) {
  const auto kept = std::find_if(kept_.begin(), kept_.end(), [index](const Block& b) { return b.index == index; });
  if (kept != kept_.end()) return &kept->bytes;
  const long offset = index * kBlockBytes;
  // The last block may be partial: for a 100000-byte file, block 1 starts at 65536 and wants 34464
  // bytes.
  const long wanted = std::min(kBlockBytes, size_ - offset);
  if (wanted <= 0) return nullptr;
  TagLib::ByteVector bytes(static_cast<unsigned int>(wanted), '\0');
  const long got = readAt(fd_, bytes.data(), wanted, offset);
  if (got <= 0) return nullptr;
  bytes.resize(static_cast<unsigned int>(got));
  // A hit does not move a block, so the block read earliest goes first; a returned pointer holds
  // only until the next call.
  if (kept_.size() >= kKeptBlocks) kept_.erase(kept_.begin());
  kept_.push_back({index, std::move(bytes)});
  return &kept_.back().bytes;
}

TagLib::ByteVector BlockReader::readBlock(unsigned long length) {
  TagLib::ByteVector result;
  if (fd_ < 0 || position_ >= size_) return result;
  long left = std::min<long>(static_cast<long>(length), size_ - position_);
  if (readWhole()) {
    // Clamps to what the whole read actually got, should it have come up short.
    left = std::max(0L, std::min<long>(left, static_cast<long>(whole_.size()) - position_));
    result = TagLib::ByteVector(whole_.constData() + position_, static_cast<unsigned int>(left));
    position_ += left;
    return result;
  }
  result.resize(static_cast<unsigned int>(left));
  long done = 0;
  while (left > 0) {
    const TagLib::ByteVector* bytes = block(position_ / kBlockBytes);
    const long within = position_ % kBlockBytes;
    // A missing or short block ends the copy; the result shrinks to the bytes copied.
    if (!bytes || within >= static_cast<long>(bytes->size())) break;
    const long take = std::min<long>(left, static_cast<long>(bytes->size()) - within);
    std::copy_n(bytes->data() + within, take, result.data() + done);
    done += take;
    left -= take;
    position_ += take;
  }
  result.resize(static_cast<unsigned int>(done));
  return result;
}

void BlockReader::seek(long offset, Position from) {
  long base = 0;
  if (from == Current) base = position_;
  if (from == End) base = size_;
  // A seek before the start lands at 0; one past the end is kept, and readBlock then returns
  // nothing.
  position_ = std::max(0L, base + offset);
}
