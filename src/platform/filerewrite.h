#pragma once
// Changing a file that must never be seen half-changed: the change is made on a copy beside it,
// and the copy replaces the file in one rename once its bytes are on the disk.

#include <sys/stat.h>

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/filecontent.h"
#include "platform/safecopy.h"

// What an edit made of the copy it was given.
enum class CopyEdit {
  Changed,
  Unchanged,  // the file holds what the edit would have made: nothing needs replacing
  Failed,
};
using CopyEditor = std::function<CopyEdit(const QString& copy)>;

// Rewrites of files, one or several sharing one flush. add copies a file to a temporary file in its
// folder and lets edit change that copy (edit gets a path that opens it); finish flushes the copies
// all at once, gives each its file's last-write time and permissions, and renames it over its file
// unless that file changed meanwhile, so that many small files cost one trip to the disk instead of
// several each. Until finish every file is as it was; copies not finished are removed when the
// group goes. A file without write permission for its owner is left alone; a link is followed, the
// file it names is the one changed. Editing a copy, not the file, is what makes the change safe.
class FileRewrites {
 public:
  FileRewrites() = default;
  ~FileRewrites();
  FileRewrites(const FileRewrites&) = delete;
  FileRewrites& operator=(const FileRewrites&) = delete;

  // Changed: the edited copy waits for finish. Unchanged (the edit found nothing to change) and
  // Failed leave the file as it was and nothing in the group. Where the file system allows it the
  // copy has no name until finish (edit gets a path under /proc), so that a program killed before
  // then leaves nothing of it behind.
  CopyEdit add(const QString& path, const CopyEditor& edit);
  // The same with the file's bytes read into memory and edited there, then written to the copy in
  // one go: for files small enough to hold, this spares the copy's many small reads and writes.
  // known, the file's content read a moment ago, is taken instead of reading the file again while
  // the file is still the one it was read from.
  CopyEdit addInMemory(const QString& path, const std::function<CopyEdit(QByteArray& bytes)>& edit,
                       const FileContent* known = nullptr);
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
  // The file path leads to, checked as add needs it, and the name its copy will take; nothing when
  // the file cannot be rewritten.
  std::optional<Pending> place(const QString& path);
  std::vector<Pending> pending_;
  QSet<QByteArray> cleaned_;  // folders whose left-over copies are removed already
};
