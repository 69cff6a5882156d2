#pragma once
// Reading inside a folder tree that may hold hostile symbolic links, such as a device's folders:
// every folder on the way down from the root, and the file itself, is opened without following a
// link, so nothing outside the tree is read, even when a folder is swapped for a link between a
// check and the read. The root itself is what the user chose and may be reached through links.

#include <QList>
#include <QString>

enum class NoLinkStatus {
  Ok,
  Missing,       // no such entry
  Link,          // the entry, or a folder on its way, is a symbolic link
  NotPlainFile,  // the entry is a folder, a FIFO, a device or a socket where a plain file was wanted
  NotFolder,     // a file where a folder was wanted
  Unreadable,    // it exists but cannot be opened or read
};

struct NoLinkOpen {
  int fd = -1;  // open for reading when status is Ok; the caller closes it
  NoLinkStatus status = NoLinkStatus::Missing;
  QString linkPath;  // with Link: the relative path of the link that stopped the way
};

// Opens root/relative for reading when it is a plain file and neither it nor a folder between root
// and it is a symbolic link. A FIFO or device is never opened for reading, so it cannot block.
NoLinkOpen openFileBelow(const QString& root, const QString& relative);

struct NoLinkEntry {
  enum class Kind { File, Folder, Link, Other };
  QString name;
  Kind kind = Kind::Other;
};

// The entries of root/relative in name order (hidden ones included, "." and ".." left out), when
// neither that folder nor one on its way is a symbolic link. linkPath as for openFileBelow.
NoLinkStatus listFolderBelow(const QString& root, const QString& relative, QList<NoLinkEntry>& entries,
                             QString* linkPath = nullptr);
