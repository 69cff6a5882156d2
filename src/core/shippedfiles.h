#pragma once
// Where the window's help file and texts (ReadMe.rtf, License.rtf) are. A build and an unpacked copy
// keep them beside the executable; an install keeps executables and data apart, as the system's
// folder rules want (<prefix>/bin and <prefix>/share/songlift).

#include <QString>

// The installed data folder relative to the folder of the installed executables, as this build
// installs them ("../share/songlift" for the usual layout).
QString installedShippedFolderFromProgram();

// The folder, with a trailing "/", that holds the help file and texts of the executable at
// executablePath. The help file is named after the executable with the extension ".html"; the first
// of the executable's own folder and the installed data folder (dataFolderFromProgram, relative to the
// executable's folder) that holds it wins. When neither does, the installed data folder if it exists,
// so that a damaged install names its own files in the missing-file messages; else the executable's
// own folder.
QString findShippedFolder(const QString& executablePath, const QString& dataFolderFromProgram);

// findShippedFolder with the data folder of this build's install layout.
QString findShippedFolder(const QString& executablePath);

// The name of the menu entry an install adds, without ".desktop". The desktop pairs the window with
// that entry, and so with its icon, by this name.
QString installedDesktopEntryName();

// The help file's name for the executable at executablePath: its name with the last extension
// replaced by ".html".
QString helpFileName(const QString& executablePath);
