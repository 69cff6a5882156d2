#include "cli/dump.h"

int runDump(const QString&, QTextStream&, QTextStream&) { return 3; }
