#include "platform/filesystemfacts.h"

#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/temporaryfile.h"

namespace {

WriteTime nanoseconds(const struct timespec& t) { return WriteTime(t.tv_sec) * kNanosecondsPerSecond + t.tv_nsec; }

constexpr qint64 kFatResolution = 2 * kNanosecondsPerSecond;

qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

// The resolutions file systems keep, finest first.
constexpr std::array<qint64, 11> kSteps = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, kNanosecondsPerSecond, 2 * kNanosecondsPerSecond};

// The finest step that explains what the file system kept of the time it was given: the kept time
// lies on the step, and cutting down or rounding up to the step gives it.
std::optional<qint64> stepExplaining(WriteTime given, WriteTime kept) {
  if (given == kept) return 1;
  for (const qint64 step : kSteps) {
    if (kept % step != 0) continue;
    const qint64 down = floorDiv(given, step) * step;
    if (kept == down || kept == down + step) return step;
  }
  return std::nullopt;
}

// The kinds of file system whose resolution is known; statfs names them by these numbers.
constexpr long kMsdosMagic = 0x4d44;
constexpr long kExfatMagic = 0x2011BAB0;
constexpr long kHfsMagic = 0x4244;
constexpr long kHfsPlusMagic = 0x482b;
constexpr long kIsoMagic = 0x9660;
constexpr long kNtfsMagic = 0x5346544e;
constexpr long kNtfs3Magic = 0x7366746e;

// The path itself or the nearest folder above it that exists.
QByteArray existingAncestor(const QString& path) {
  QString current = QFileInfo(path).absoluteFilePath();
  struct stat info;
  while (!current.isEmpty()) {
    const QByteArray encoded = QFile::encodeName(current);
    if (::stat(encoded.constData(), &info) == 0) return encoded;
    const qsizetype slash = current.lastIndexOf(u'/');
    if (slash <= 0) return "/";
    current.truncate(slash);
  }
  return "/";
}

}  // namespace

bool somethingIsAt(const QString& path) {
  struct stat facts;
  return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &facts) == 0;
}

std::optional<FileStamp> fileStampOf(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  struct stat info;
  if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return FileStamp{info.st_size, nanoseconds(info.st_mtim), quint64(info.st_dev)};
}

bool sameWriteTimeAt(WriteTime a, WriteTime b, qint64 resolution) {
  if (resolution <= 1) return a == b;
  const qint64 stepA = floorDiv(a, resolution);
  const qint64 stepB = floorDiv(b, resolution);
  if (stepA == stepB) return true;
  // Windows rounds times up when it writes them to FAT: there a time on a step may be the other
  // rounded up to it. Other disks cut times down.
  if (resolution < kFatResolution) return false;
  if (b % resolution == 0 && stepB == stepA + 1) return true;
  if (a % resolution == 0 && stepA == stepB + 1) return true;
  return false;
}

std::optional<qint64> probeWriteTimeResolution(const QString& folder) {
  TemporaryFile probe;
  if (probe.create(QFile::encodeName(folder)) != 0) return std::nullopt;
  // An odd second just before the next shows a cut down to 1 s, 2 s or any fraction; an even second
  // just after one shows a rounding up. Both lie in 2001, which every file system holds.
  const std::array<struct timespec, 2> given = {{{1000000001, 999999999}, {1000000002, 1}}};
  qint64 resolution = 1;
  for (const struct timespec& time : given) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, time};
    struct stat kept;
    if (::futimens(probe.fd(), times) != 0 || ::fstat(probe.fd(), &kept) != 0) return std::nullopt;
    const std::optional<qint64> step = stepExplaining(nanoseconds(time), nanoseconds(kept.st_mtim));
    if (!step) return std::nullopt;
    resolution = std::max(resolution, *step);
  }
  return resolution;
}

qint64 knownWriteTimeResolution(const QString& path) {
  struct statfs info;
  if (::statfs(existingAncestor(path).constData(), &info) != 0) return 1;
  switch (static_cast<long>(info.f_type)) {
    case kMsdosMagic:
      return kFatResolution;
    case kExfatMagic:
      return 10000000;
    case kHfsMagic:
    case kHfsPlusMagic:
    case kIsoMagic:
      return kNanosecondsPerSecond;
    case kNtfsMagic:
    case kNtfs3Magic:
      return 100;
    default:
      return 1;
  }
}

std::optional<qint64> longestNameBytes(const QString& path) {
  errno = 0;
  const long limit = ::pathconf(existingAncestor(path).constData(), _PC_NAME_MAX);
  if (limit <= 0) return std::nullopt;
  return qint64(limit);
}

qint64 WriteTimeResolutions::ofCopy(const QString& path, quint64 device) {
  const auto known = copies_.constFind(device);
  if (known != copies_.constEnd()) return *known;
  const QString folder = QFileInfo(path).absolutePath();
  const qint64 resolution = std::max(probeWriteTimeResolution(folder).value_or(1), knownWriteTimeResolution(folder));
  copies_.insert(device, resolution);
  return resolution;
}

qint64 WriteTimeResolutions::ofOriginal(const QString& path, quint64 device) {
  const auto known = originals_.constFind(device);
  if (known != originals_.constEnd()) return *known;
  const qint64 resolution = knownWriteTimeResolution(path);
  originals_.insert(device, resolution);
  return resolution;
}

void WriteTimeResolutions::forget() {
  copies_.clear();
  originals_.clear();
}
