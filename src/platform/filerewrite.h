#pragma once
// Changing a file that must never be seen half-changed: the change is made on a copy beside it,
// and the copy replaces the file in one rename once its bytes are on the disk.

#include <sys/stat.h>

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/safecopy.h"

// Copies the file at path to a hidden temporary file in its folder, lets edit change that copy
// (edit gets the copy's path and answers whether it succeeded), flushes the copy to the disk, gives
// it the file's last-write time and permissions, and renames it over the file. Returns false, with
// the file as it was and no temporary file left, when any step fails, edit refuses, or the file
// changed while the copy was edited; a file without write permission for its owner is left alone.
// A link is followed: the file it names is the one changed.
bool rewriteFileSafely(const QString& path, const std::function<bool(const QString& copy)>& edit);

// Rewrites of several files that share one flush: add makes and edits each copy as
// rewriteFileSafely does, finish flushes them all at once and puts each in its file's place, so
// that many small files cost one trip to the disk instead of several each. Until finish every file
// is as it was; copies not finished are removed when the group goes.
class FileRewrites {
 public:
  FileRewrites() = default;
  ~FileRewrites();
  FileRewrites(const FileRewrites&) = delete;
  FileRewrites& operator=(const FileRewrites&) = delete;

  // The edited copy of the file at path; false, with nothing changed, when it cannot be made. Where
  // the file system allows it the copy has no name until finish (edit gets a path under /proc), so
  // that a program killed before then leaves nothing of it behind.
  bool add(const QString& path, const std::function<bool(const QString& copy)>& edit);
  int size() const { return int(pending_.size()); }
  // Flushes the copies and renames each over its file, unless that file changed meanwhile; each
  // folder is synced once. Returns the paths (as given to add) that were left as they were.
  QStringList finish();

 private:
  struct Pending {
    QString path;     // as given
    QByteArray file;  // the file to replace, a link resolved
    QByteArray copy;  // the hidden name the copy takes just before it replaces the file
    QByteArray folder;
    struct stat before;  // the file when its copy was made
    std::unique_ptr<StagedCopy> staged;
  };
  std::vector<Pending> pending_;
};
