#include "support/dirlisting.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
// The listing goes to the maker as it stands, so its folder marker is a fixed word.
const QLatin1String kFolderLinePrefix("DIR: ");

bool listFolder(const QString& folder, const QRegularExpression& mask, bool recursive, QStringList& lines) {
  lines << kFolderLinePrefix + folder;
  const QDir dir(folder);
  if (!dir.exists() || !dir.isReadable()) return false;
  const QFileInfoList entries =
      dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  QStringList subFolders;
  for (const QFileInfo& entry : entries) {
    const bool folderEntry = entry.isDir() && !entry.isSymLink();
    if (folderEntry) {
      subFolders << entry.fileName();
    } else if (mask.match(entry.fileName()).hasMatch()) {
      lines << folder + entry.fileName();
    }
  }
  bool complete = true;
  if (recursive) {
    for (const QString& name : subFolders)
      complete = listFolder(folder + name + QLatin1Char('/'), mask, true, lines) && complete;
  }
  return complete;
}
}  // namespace

bool ListFilesToLines(QString folder, const QString& mask, bool recursive, QStringList& lines, bool clear) {
  if (clear) lines.clear();
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  const QString pattern = mask == QLatin1String("*.*") ? QStringLiteral("*") : mask;
  // Names are matched as the Windows directory search matches them: whole, ignoring case.
  return listFolder(folder, QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive), recursive, lines);
}
