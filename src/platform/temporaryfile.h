#pragma once
// The file a copy is written to before it gets its final name. Where the file system allows it the
// file has no name at all until it is complete (O_TMPFILE), so that nothing of it can outlive the
// program, killed or not. Elsewhere it is a hidden ".songlift-<random>.part" in the target's
// folder, held under an exclusive lock while it lives: a later run removes such files that nobody
// holds (removeStaleTemporaries), and leaves those of a run still writing alone.

#include <QByteArray>

class TemporaryFile {
 public:
  TemporaryFile() = default;
  // Removes the file unless it was published.
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Creates the file in folder. Returns 0 or the errno of the failure.
  int create(const QByteArray& folder);
  // The descriptor to write to and to set the times on; -1 before create and after publish.
  int fd() const { return fd_; }
  // True when the file has a (hidden) name while it is written.
  bool named() const { return !path_.isEmpty(); }
  // A path that opens this very file until it is published: its hidden name, or for a file without
  // a name its entry under /proc.
  QByteArray openablePath() const;

  // Gives the complete, flushed file the target name unless something (a file, a folder, a link)
  // already has it, and then makes the name durable. Returns 0, EEXIST when the name is taken
  // (nothing is changed there, and the file can be given another name), or the errno of the failure.
  int publish(const QByteArray& target);
  // The same without making the name durable: for files named together, whose folders are synced
  // once afterwards (syncFolder).
  int link(const QByteArray& target);

 private:
  void release();

  int fd_ = -1;
  int lock_ = -1;    // a second descriptor of a named file, holding its lock until it is published
  QByteArray path_;  // the hidden name; empty for a file without a name
  QByteArray folder_;
};

// Makes the names in folder durable; a folder that cannot be synced still holds them.
void syncFolder(const QByteArray& folder);

// Removes the hidden temporary files of this program in folder that no running copy holds: what a
// run that was killed or lost its power left behind. Returns the number removed.
int removeStaleTemporaries(const QByteArray& folder);

namespace safecopy_detail {
// Gives the finished temporary file the target name by a hard link, for file systems that refuse
// an atomic rename that does not replace. Returns 0 or the errno (EEXIST when the target is
// taken); the temporary name is removed only on success.
int linkIntoPlace(const QByteArray& temporary, const QByteArray& target);
// True for the names removeStaleTemporaries looks at.
bool isTemporaryName(const QByteArray& name);
// Makes create() behave as on a file system without nameless files, so that tests on any disk
// reach the named temporaries.
void setNamelessFilesAllowed(bool allowed);
// Makes a nameless file be named through /proc (false), as where the system refuses to link it by
// its descriptor, or lets the descriptor be tried first again (true).
void setLinksByDescriptor(bool tried);
}  // namespace safecopy_detail
