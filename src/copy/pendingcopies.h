#pragma once
// The copies of a run that are written to temporary files and wait for their flush and their names.
// They go in groups, so that one trip to the disk serves many songs: one group fills while the
// group before it is flushed beside the run, so that the disk writes while the next songs are
// copied. Nothing here gives a copy its name: the run names a group once it is flushed, and the
// flush of the next group first makes those names durable.

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <future>
#include <memory>
#include <vector>

#include "copy/targetpathrules.h"
#include "platform/safecopy.h"

class PendingCopies {
 public:
  // A song whose bytes are written to a temporary file.
  struct Copy {
    int row = -1;
    int songIndex = -1;
    QString target;
    std::unique_ptr<StagedCopy> copy;
  };
  // A flushed group, in the order of its rows, with 0 or the errno of each copy's flush.
  struct Flushed {
    std::vector<Copy> copies;
    std::vector<int> errors;
  };
  // The group that holds a copy under a given name.
  enum class Holder { None, Filling, Flushing };

  PendingCopies(const TargetPathRules& rules, std::size_t groupSongs);
  ~PendingCopies();
  PendingCopies(const PendingCopies&) = delete;
  PendingCopies& operator=(const PendingCopies&) = delete;

  // Adds a written copy to the filling group; true once that group is full (by its songs, its bytes
  // or the time since its first copy) and should be flushed.
  bool add(Copy copy);
  bool filling() const { return !filling_.copies.empty(); }
  bool flushing() const { return flushing_ != nullptr; }
  // True once the flush in progress has ended (false when none is in progress).
  bool flushEnded() const;
  // Starts the flush of the filling group beside the caller, after a sync of foldersFirst (the
  // folders of the group named before it, see syncFolders), so that the caller need not wait for
  // either. The group flushed before must have been taken (takeFlushed).
  void startFlush(std::vector<FolderOnDevice> foldersFirst = {});
  // Waits for the flush in progress, calling whileWaiting now and then, and hands its group over.
  Flushed takeFlushed(const std::function<void()>& whileWaiting);
  // The group holding a copy named path or one of path's numbered names (nameLimitBytes as for
  // TargetPathRules::NameFamily); the filling group when both do.
  Holder holderOf(const QString& path, qint64 nameLimitBytes) const;

 private:
  // The copies of one folder in a group: their indexes, and their names and numbered-name keys
  // (TargetPathRules::numberedNameKey), case folded.
  struct InFolder {
    std::vector<std::size_t> indexes;
    QSet<QString> names;
    QSet<QString> numberedKeys;
  };
  struct Group {
    std::vector<Copy> copies;
    QHash<QString, InFolder> byFolder;  // by the folder, case folded
    qint64 bytes = 0;
    QElapsedTimer since;  // since the first copy was added
  };
  struct InFlight {
    Group group;
    std::vector<StagedCopy*> copies;
    std::future<std::vector<int>> flush;  // last, so that it is waited for before the copies go
  };
  std::pair<QString, QString> foldedFolderAndName(const QString& path) const;
  static const InFolder* inFolder(const Group& group, const QString& foldedFolder);
  // Whether a copy of the group in that folder has the family's name or one of its numbered names.
  static bool holds(const Group& group, const InFolder& inFolder, const QString& foldedName,
                    const TargetPathRules::NameFamily& family, const QString& numberedKey);

  const TargetPathRules& rules_;
  const std::size_t groupSongs_;
  Group filling_;
  std::unique_ptr<InFlight> flushing_;
};
