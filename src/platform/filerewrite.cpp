#include "platform/filerewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <utility>

#include "platform/safecopy.h"
#include "platform/temporaryfile.h"

// The copies not finished go with their staged files.
FileRewrites::~FileRewrites() = default;

std::optional<FileRewrites::Pending> FileRewrites::place(const QString& path) {
  // A link is never replaced: the file it leads to is rewritten. Links among the folders above the
  // file need no resolving, since the edited copy is renamed within the file's own folder.
  Pending pending;
  pending.path = path;
  if (::lstat(QFile::encodeName(path).constData(), &pending.before) != 0) return std::nullopt;
  const bool link = S_ISLNK(pending.before.st_mode);
  const QString target = link ? QFileInfo(path).canonicalFilePath() : path;
  if (target.isEmpty()) return std::nullopt;
  pending.file = QFile::encodeName(target);
  if (link && ::stat(pending.file.constData(), &pending.before) != 0) return std::nullopt;
  if (!S_ISREG(pending.before.st_mode)) return std::nullopt;
  // A file its owner may not write is one the user keeps as it is; the rename would not ask.
  if ((pending.before.st_mode & S_IWUSR) == 0) return std::nullopt;

  const QString folder = QFileInfo(target).absolutePath();
  pending.folder = QFile::encodeName(folder);
  // Copies a killed program left in this folder are removed before the first copy is put there
  // (once: a large folder would otherwise be read through again for every group); a folder that
  // nothing copies into again would keep them.
  if (!cleaned_.contains(pending.folder)) {
    removeStaleTemporaries(pending.folder);
    cleaned_.insert(pending.folder);
  }
  // The same hidden form as the copy run's temporary files.
  pending.copy =
      QFile::encodeName(folder + QStringLiteral("/.songlift-") +
                        QString::number(QRandomGenerator::global()->generate64(), 36) + QStringLiteral(".part"));
  return pending;
}

CopyEdit FileRewrites::add(const QString& path, const CopyEditor& edit) {
  std::optional<Pending> pending = place(path);
  if (!pending) return CopyEdit::Failed;
  // The copy needs no flush of its own: it is flushed once, edited, just before it takes the
  // file's place. Whatever goes wrong, the staged copy takes itself away.
  auto staged = std::make_unique<StagedCopy>();
  if (!staged->write(QFile::decodeName(pending->file), QFile::decodeName(pending->copy)).copied())
    return CopyEdit::Failed;
  const QString editable = staged->openablePath();
  if (editable.isEmpty()) return CopyEdit::Failed;
  const CopyEdit edited = edit(editable);
  if (edited != CopyEdit::Changed) return edited;
  // The copy gets the file's times and permissions: tools that compare write times (the "already
  // copied" rule among them) see the file they saw before.
  if (!staged->stampLike(pending->before)) return CopyEdit::Failed;
  pending->staged = std::move(staged);
  pending_.push_back(std::move(*pending));
  return CopyEdit::Changed;
}

CopyEdit FileRewrites::addInMemory(const QString& path, const std::function<CopyEdit(QByteArray& bytes)>& edit,
                                   const FileContent* known) {
  std::optional<Pending> pending = place(path);
  if (!pending) return CopyEdit::Failed;
  QByteArray bytes;
  if (known && isSameUnchangedFile(known->identity, pending->before) &&
      known->bytes.size() == pending->before.st_size) {
    bytes = known->bytes;
  } else {
    // A file that changed since it was looked at, or while it was read, is read again by the next
    // import; its copy would lose the change.
    FileContent read;
    if (!readWholeFile(QFile::decodeName(pending->file), read).copied() ||
        !isSameUnchangedFile(read.identity, pending->before))
      return CopyEdit::Failed;
    bytes = std::move(read.bytes);
  }
  const CopyEdit edited = edit(bytes);
  if (edited != CopyEdit::Changed) return edited;
  auto staged = std::make_unique<StagedCopy>();
  if (!staged->writeBytes(bytes, QFile::decodeName(pending->copy)).copied() || !staged->stampLike(pending->before))
    return CopyEdit::Failed;
  pending->staged = std::move(staged);
  pending_.push_back(std::move(*pending));
  return CopyEdit::Changed;
}

QStringList FileRewrites::finish() {
  const std::vector<Pending> group = std::exchange(pending_, {});
  std::vector<StagedCopy*> copies;
  copies.reserve(group.size());
  for (const Pending& pending : group) copies.push_back(pending.staged.get());
  const std::vector<int> errors = flushCopies(copies);

  QStringList left;
  std::vector<FolderOnDevice> folders;
  for (std::size_t i = 0; i < group.size(); ++i) {
    const Pending& pending = group[i];
    // A file changed since its copy was made keeps that change; the copy goes. The copy takes its
    // hidden name only now, for the moment before the rename, so that a kill leaves at most one.
    struct stat after;
    if (errors[i] != 0 || ::stat(pending.file.constData(), &after) != 0 ||
        !isSameUnchangedFile(pending.before, after) ||
        !pending.staged->name(QFile::decodeName(pending.copy)).copied()) {
      left << pending.path;
      continue;
    }
    if (::rename(pending.copy.constData(), pending.file.constData()) != 0) {
      ::unlink(pending.copy.constData());
      left << pending.path;
      continue;
    }
    folders.push_back({pending.folder, pending.staged->device()});
  }
  if (!folders.empty()) syncFolders(folders);
  return left;
}
