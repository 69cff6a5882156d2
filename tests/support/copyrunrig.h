#pragma once
// A copy run wired as the window wires it, over the songs a LoadHarness loaded: the song grid
// (filled with every song), the status totals, the display state and a naming scheme with POSIX
// paths. The settings and the harness must outlive the rig.

#include "browser/displaystate.h"
#include "browser/songgridmodel.h"
#include "browser/statustotals.h"
#include "copy/copyrun.h"
#include "copy/namingscheme.h"
#include "core/settings.h"
#include "support/loadharness.h"

class LibraryImport;

struct CopyRunRig {
  CopyRunRig(LoadHarness& harness, SettingsValues& settings, CopyRunHooks hooks, LibraryImport* import = nullptr);

  SongGridModel grid;
  StatusTotals totals;
  DisplayStateControl display;
  NamingScheme naming;
  CopyRun run;
};
