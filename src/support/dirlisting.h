#pragma once
// The listing of every file below a folder that goes into the error report: a "DIR: " line per
// folder, then its files, then its sub-folders the same way (depth first). Symbolic links are
// listed like files and never followed, so a link that points back up the tree cannot make the
// listing endless.

#include <QString>
#include <QStringList>

// Lists folder (a trailing "/" is added when missing) into lines, emptying them first when clear.
// mask filters the file names (wildcards; "*.*" takes every name, as it does on Windows); folders
// are always entered when recursive. Entries come in name order; hidden files are included.
// Returns false when some folder could not be read; what could be read is listed.
bool ListFilesToLines(QString folder, const QString& mask, bool recursive, QStringList& lines, bool clear);
