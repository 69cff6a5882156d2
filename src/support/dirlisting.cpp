/*
 * Walks a folder tree depth first into text lines. listFolder writes a folder's marker line and
 * the mask-matching entries that are not folders, each as the folder path plus the name, and
 * collects the real sub-folders. When recursive, it then calls itself on each sub-folder. Every
 * level shares one Walk holding the mask, the output lines, the cancel check and whether a stop
 * was seen.
 */
#include "support/dirlisting.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
// The listing goes to the maker as it stands, so its markers are fixed words.
const QLatin1String kFolderLinePrefix("DIR: ");
const QLatin1String kUnreadableLinePrefix("Could not be read: ");

// State shared by every level of the recursion; once stopped is set, each level returns at once,
// so no further folder is listed.
struct Walk {
  const QRegularExpression& mask;
  bool recursive;
  QStringList& lines;
  const std::function<bool()>& keepGoing;
  bool stopped = false;
};

bool listFolder(const QString& folder, Walk& walk) {
  if (walk.keepGoing && !walk.keepGoing()) {
    walk.stopped = true;
    return false;
  }
  walk.lines << kFolderLinePrefix + folder;
  const QDir dir(folder);
  if (!dir.exists() || !dir.isReadable()) {
    walk.lines << kUnreadableLinePrefix + folder;
    return false;
  }
  const QFileInfoList entries =
      dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  QStringList subFolders;
  for (const QFileInfo& entry : entries) {
    // A link to a folder counts as a file here: it is matched against the mask and never entered.
    const bool folderEntry = entry.isDir() && !entry.isSymLink();
    if (folderEntry) {
      subFolders << entry.fileName();
    } else if (walk.mask.match(entry.fileName()).hasMatch()) {
      walk.lines << folder + entry.fileName();
    }
  }
  bool complete = true;
  if (walk.recursive) {
    for (const QString& name : subFolders) {
      // The call comes before the "&& complete", so an unreadable sibling never keeps the later
      // siblings from being listed.
      complete = listFolder(folder + name + QLatin1Char('/'), walk) && complete;
      if (walk.stopped) return false;
    }
  }
  return complete;
}
}  // namespace

bool ListFilesToLines(QString folder, const QString& mask, bool recursive, QStringList& lines, bool clear,
                      const std::function<bool()>& keepGoing) {
  if (clear) lines.clear();
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  // fromWildcard would read "*.*" as requiring a dot, so a name like "README" would be lost; "*"
  // takes every name.
  const QString pattern = mask == QLatin1String("*.*") ? QStringLiteral("*") : mask;
  // Names are matched as the Windows directory search matches them: whole, ignoring case.
  const QRegularExpression expression = QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive);
  Walk walk{expression, recursive, lines, keepGoing};
  return listFolder(folder, walk);
}
