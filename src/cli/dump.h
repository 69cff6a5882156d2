#pragma once
#include <QIODevice>
#include <QString>
#include <QTextStream>

class Catalogue;
class Log;
struct SongliftState;

inline constexpr int kDumpOutputFailed = 1;

// Loads the database at path (an iTunesDB or iTunesCDB file, an iPod's root folder, or "-" for standard input)
// with the window's loader and writes one JSON object per song and per playlist, then a result line, to out as
// UTF-8. Returns the exit code: 0 when the load succeeded, 3 when it failed, kDumpOutputFailed when out could not
// take every line (said on err, unless out is a pipe whose reader has gone), whatever the load gave.
int runDump(SongliftState& state, const Catalogue& catalogue, Log& log, const QString& path, QIODevice& out,
            QTextStream& err);
