#pragma once
// Real paths of files (every link resolved, exactly as QFileInfo::canonicalFilePath gives them),
// with the real path of each folder asked for once: resolving a path asks the system about every
// folder above it, which for thousands of songs in a few folders would be the same questions asked
// thousands of times. A file that is itself a link is resolved in full each time. Meant for one run:
// a folder replaced by a link while it lives would still be known by its old real path.

#include <QHash>
#include <QString>

class RealPaths {
 public:
  // The real path of the file (or folder) at path; empty when nothing is there.
  QString of(const QString& path);
  // Forgets the folders resolved so far.
  void forget() { folders_.clear(); }

 private:
  QHash<QString, QString> folders_;  // a folder as asked for -> its real path (empty: none)
};
