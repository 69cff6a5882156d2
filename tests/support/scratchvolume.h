#pragma once
// A small file system of a chosen kind, mounted for one test and gone with it: an ext4 image with
// 128-byte inodes (write times kept to the second, as many USB disks and old Linux disks keep them)
// loop-mounted, or a tmpfs of a given size (a full disk). Mounting needs root and, for the image, a
// loop device; where they are missing the volume is not mounted and skipReason says why.

#include <QString>
#include <QTemporaryDir>
#include <memory>

class ScratchVolume {
 public:
  // An ext4 file system of sizeMB megabytes made with "mkfs.ext4 -I 128".
  static std::unique_ptr<ScratchVolume> ext4WithSmallInodes(int sizeMB = 32);
  // A tmpfs with the mount options given ("size=1m", "ro,size=64k").
  static std::unique_ptr<ScratchVolume> tmpfs(const QString& options);

  ScratchVolume(const ScratchVolume&) = delete;
  ScratchVolume& operator=(const ScratchVolume&) = delete;
  ~ScratchVolume();

  bool mounted() const { return !mountPoint_.isEmpty(); }
  // The mounted file system's root folder.
  const QString& path() const { return mountPoint_; }
  const QString& skipReason() const { return skipReason_; }

 private:
  ScratchVolume() = default;

  QTemporaryDir dir_;
  QString mountPoint_;
  QString skipReason_;
};
