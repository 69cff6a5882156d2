/*
 * Resolves a path by resolving only its folder, cached in folders_, and appending the last name as
 * it stands. Relative paths, names ending in . or .., and files that are themselves links fall
 * back to a full canonicalFilePath.
 */
#include "platform/realpaths.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>

QString RealPaths::of(const QString& path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  const QStringView name = slash < 0 ? QStringView() : QStringView(path).mid(slash + 1);
  // Only an absolute path whose last part is a plain name splits into a folder and that name.
  if (!path.startsWith(u'/') || name.isEmpty() || name == u"." || name == u"..")
    return QFileInfo(path).canonicalFilePath();
  struct stat info;
  if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return {};
  if (S_ISLNK(info.st_mode)) return QFileInfo(path).canonicalFilePath();

  const QString folder = slash == 0 ? QStringLiteral("/") : path.left(slash);
  auto known = folders_.constFind(folder);
  // A folder that cannot be resolved is cached as empty, so every later file in it returns empty
  // without asking again.
  if (known == folders_.constEnd()) known = folders_.insert(folder, QFileInfo(folder).canonicalFilePath());
  if (known->isEmpty()) return {};
  QString real = *known;
  if (!real.endsWith(u'/')) real += u'/';
  return real.append(name);
}
