#pragma once
#include <QString>
#include <QTextStream>

// Loads the database at path (an iTunesDB file or an iPod's root folder) and prints it as JSON
// Lines. Returns the process exit code.
int runDump(const QString& path, QTextStream& out, QTextStream& err);
