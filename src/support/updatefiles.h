#pragma once
// The two steps of an update that touch files: checking each downloaded file against the control
// file, and putting the checked files in place of the program's own. Every file is written beside
// its target and renamed over it, so no file is ever half-written; when one cannot be replaced, the
// ones already replaced are put back, so the program is never left half-updated.

#include <QList>
#include <QString>
#include <functional>

#include "support/updatecontrolfile.h"

enum class StagedFileCheck { Ok, WrongSize, WrongChecksum, Unreadable };

// Compares the file at stagedPath with the size, CRC-32 and SHA-256 the control file gives for it.
StagedFileCheck checkStagedFile(const QString& stagedPath, const UpdateFile& entry);

struct StagedFile {
  UpdateFile entry;
  QString stagedPath;  // the checked download
};

struct ReplaceResult {
  bool ok = false;
  bool cancelled = false;   // keepGoing said stop; what was replaced is put back
  QString failedPath;       // the update path that could not be put in place
  QString notRestoredPath;  // a path whose old file could not be put back; empty when all were
};

// Replaces programFolder/<entry.path> by each staged file, in order. Before anything changes, every
// target is checked: it must lie inside programFolder after symbolic links are resolved and be a
// plain file when it exists. The old files are copied into backupFolder first; a file that did not
// exist before is removed again on failure. A replaced file keeps its old permissions.
// keepGoing, when given, is told after each file how many of all are in place; false stops and
// puts every replaced file back.
ReplaceResult replaceProgramFiles(const QString& programFolder, const QList<StagedFile>& staged,
                                  const QString& backupFolder,
                                  const std::function<bool(qsizetype done, qsizetype total)>& keepGoing = {});
