/*
 * Builds the members in declaration order, each using those before it, so the run sees a complete
 * grid, totals, display and naming.
 */
#include "support/copyrunrig.h"

CopyRunRig::CopyRunRig(LoadHarness& harness, SettingsValues& settings, CopyRunHooks hooks, LibraryImport* import)
    : grid(harness.state.iPodSongs, harness.catalogue),
      totals(grid, harness.catalogue, harness.view),
      naming(harness.catalogue, *harness.log, settings, harness.state.iPodSongs, PathFlavour::Posix, &grid),
      run(harness.state, harness.catalogue, *harness.log, harness.prompter, harness.view, grid, totals, display, naming,
          std::move(hooks), import) {
  // The grid is filled only after every member exists.
  grid.FillSongGrid(false);
}
