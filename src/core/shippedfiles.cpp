/*
 * Finds the folder that holds the help file and texts by testing the executable's own folder, then
 * its installed data folder, for the help file named after the executable; the install layout's
 * names come from build-time macros.
 */
#include "core/shippedfiles.h"

#include <QDir>
#include <QFileInfo>

#include "installdirs.h"

namespace {
const QLatin1String kHelpFileExtension(".html");

// cleanPath resolves ".." and drops a trailing slash before one "/" is added, so
// "/usr/bin/../share/songlift/" becomes "/usr/share/songlift/", ready for a file name to be
// appended.
QString withSlash(const QString& folder) { return QDir::cleanPath(folder) + QLatin1Char('/'); }
}  // namespace

QString installedShippedFolderFromProgram() { return QStringLiteral(SONGLIFT_SHIPPED_FOLDER_FROM_PROGRAM); }

QString installedDesktopEntryName() { return QStringLiteral(SONGLIFT_DESKTOP_ENTRY_NAME); }

QString helpFileName(const QString& executablePath) {
  return QFileInfo(executablePath).completeBaseName() + kHelpFileExtension;
}

QString findShippedFolder(const QString& executablePath, const QString& dataFolderFromProgram) {
  const QDir programFolder = QFileInfo(executablePath).absoluteDir();
  const QString besideProgram = withSlash(programFolder.absolutePath());
  const QString installed = withSlash(programFolder.absoluteFilePath(dataFolderFromProgram));
  const QString help = helpFileName(executablePath);
  for (const QString& folder : {besideProgram, installed}) {
    if (QFileInfo(folder + help).isFile()) return folder;
  }
  return QFileInfo(installed).isDir() ? installed : besideProgram;
}

QString findShippedFolder(const QString& executablePath) {
  return findShippedFolder(executablePath, installedShippedFolderFromProgram());
}
