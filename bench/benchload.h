#pragma once
// What the load benchmarks share: a scratch folder for the files they read, a loader wired to a
// scratch log, and the peak-memory probe.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include "core/log.h"
#include "core/runview.h"
#include "core/songliftstate.h"
#include "ipod/itunesdbloader.h"
#include "support/englishcatalogue.h"
#include "support/scriptedprompter.h"

// One scratch folder per process, removed at exit.
QTemporaryDir& benchScratch();

// Writes bytes to name in the scratch folder; the path, or empty when it cannot be written.
QString writeScratchFile(const QString& name, const QByteArray& bytes);

// The window's loader with everything it reports to, logging into the scratch folder.
struct BenchLoader {
  Log log{englishCatalogue(), benchScratch().filePath(QStringLiteral("songlift4.log"))};
  ScriptedPrompter prompter;
  RunView view;
  SongliftState state;
  iPodLibraryLoader loader{state, englishCatalogue(), log, prompter, view};
};

// Resident memory of this process in KiB as /proc/self/status names it ("VmRSS:", "VmHWM:"), -1
// where it cannot be read.
qint64 residentKb(const char* field);

// Starts a new peak: VmHWM follows from the resident size now (Linux: "5" to clear_refs).
bool resetPeakMemory();
