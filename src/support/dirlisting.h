#pragma once
// The listing of every file below a folder that goes into the error report: a "DIR: " line per
// folder, then its files, then its sub-folders the same way (depth first). Symbolic links are
// listed like files and never followed, so a link that points back up the tree cannot make the
// listing endless. A folder that cannot be read gets its "DIR: " line and a "Could not be read: "
// line naming it; the listing goes on with the rest.

#include <QString>
#include <QStringList>
#include <functional>

// Lists folder (a trailing "/" is added when missing) into lines, emptying them first when clear.
// mask filters the file names (wildcards; "*.*" takes every name, as it does on Windows); folders
// are always entered when recursive. Entries come in name order; hidden files are included.
// keepGoing, when given, is asked once per folder; false stops the listing there.
// Returns false when some folder could not be read or the listing was stopped; what could be read
// is listed.
bool ListFilesToLines(QString folder, const QString& mask, bool recursive, QStringList& lines, bool clear,
                      const std::function<bool()>& keepGoing = {});
