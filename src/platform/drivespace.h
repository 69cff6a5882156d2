#pragma once
// The volume that holds a folder and the room left on it, as the status bar reports it for the
// target folder.

#include <QString>
#include <optional>

struct DriveSpace {
  QString root;   // the volume's mount root, shown where a drive is named
  QString label;  // the volume's name, shown beside its root where there is one
  qint64 freeBytes = 0;
};

// The volume of folder, or of its nearest existing parent when the folder does not exist yet.
// Nothing when folder is empty or no volume can be examined.
std::optional<DriveSpace> driveSpaceOf(const QString& folder);

// The free bytes alone, as driveSpaceOf gives them but without finding the volume's root: cheap
// enough to ask before every song of a run.
std::optional<qint64> freeBytesOf(const QString& folder);

// Free bytes in whole megabytes (bytes / 1024 / 1024), as the status bar shows them.
inline qint64 wholeMegabytes(qint64 bytes) { return bytes / 1024 / 1024; }
