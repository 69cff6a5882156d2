#pragma once
#include <QString>
#include <QTextStream>

class Catalogue;
class Log;
struct SongliftState;

// Loads the database at path (an iTunesDB file or an iPod's root folder) with the window's loader
// and prints one JSON object per song and per playlist, then a result line. Returns the exit code:
// 0 when the load succeeded, 3 when it failed.
int runDump(SongliftState& state, const Catalogue& catalogue, Log& log, const QString& path, QTextStream& out,
            QTextStream& err);
