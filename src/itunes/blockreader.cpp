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

}  // namespace

BlockReader::BlockReader(const QByteArray& path) : path_(path) {
  fd_ = ::open(path_.constData(), O_RDONLY | O_CLOEXEC);
  struct stat facts;
  if (fd_ >= 0 && (::fstat(fd_, &facts) != 0 || !S_ISREG(facts.st_mode))) {
    ::close(fd_);
    fd_ = -1;
  }
  if (fd_ >= 0) size_ = static_cast<long>(facts.st_size);
}

BlockReader::~BlockReader() {
  if (fd_ >= 0) ::close(fd_);
}

const TagLib::ByteVector* BlockReader::block(long index) {
  const auto kept = std::find_if(kept_.begin(), kept_.end(), [index](const Block& b) { return b.index == index; });
  if (kept != kept_.end()) return &kept->bytes;
  const long offset = index * kBlockBytes;
  const long wanted = std::min(kBlockBytes, size_ - offset);
  if (wanted <= 0) return nullptr;
  TagLib::ByteVector bytes(static_cast<unsigned int>(wanted), '\0');
  long got = 0;
  while (got < wanted) {
    const ssize_t n = ::pread(fd_, bytes.data() + got, static_cast<size_t>(wanted - got), offset + got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += n;
  }
  if (got <= 0) return nullptr;
  bytes.resize(static_cast<unsigned int>(got));
  if (kept_.size() >= kKeptBlocks) kept_.erase(kept_.begin());
  kept_.push_back({index, std::move(bytes)});
  return &kept_.back().bytes;
}

TagLib::ByteVector BlockReader::readBlock(unsigned long length) {
  TagLib::ByteVector result;
  if (fd_ < 0 || position_ >= size_) return result;
  long left = std::min<long>(static_cast<long>(length), size_ - position_);
  result.resize(static_cast<unsigned int>(left));
  long done = 0;
  while (left > 0) {
    const TagLib::ByteVector* bytes = block(position_ / kBlockBytes);
    const long within = position_ % kBlockBytes;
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
  position_ = std::max(0L, base + offset);
}
