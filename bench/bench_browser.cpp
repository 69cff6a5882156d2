// The browser's work after every click on a library of 50,000 songs: checking all rows, the status
// totals, sorting by a column, refilling the grid, and the cells of one screen.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <memory>

#include "browser/checkmarks.h"
#include "browser/songgridmenu.h"
#include "browser/songgridmodel.h"
#include "browser/statustotals.h"
#include "core/catalogue.h"
#include "core/log.h"
#include "core/settings.h"
#include "support/englishcatalogue.h"
#include "support/recordingrunview.h"
#include "support/scriptedprompter.h"
#include "support/songtablebuilder.h"

namespace {

constexpr int kSongs = 50000;

// The window's pieces around the grid, without the window.
struct Browser {
  explicit Browser(int songCount)
      : songs(syntheticLibrary(songCount)),
        log(englishCatalogue(), dir.filePath(QStringLiteral("songlift4.log"))),
        settings(englishCatalogue(), log, prompter, dir.filePath(QStringLiteral("songlift4.ini")),
                 QStringLiteral("4.2")),
        grid(songs, englishCatalogue()),
        menu(englishCatalogue()),
        totals(grid, englishCatalogue(), view),
        marks(grid, playlists, menu, totals, englishCatalogue(), prompter, settings) {
    grid.FillSongGrid(false);
  }

  QTemporaryDir dir;
  SongTable songs;
  PlaylistTable playlists;
  ScriptedPrompter prompter;
  RecordingRunView view;
  Log log;
  Settings settings;
  SongGridModel grid;
  SongGridMenu menu;
  StatusTotals totals;
  CheckMarks marks;
};

// "Check all songs" and "Uncheck all songs" in turn, each with its totals update.
void BM_CheckAllRows(benchmark::State& state) {
  Browser b(kSongs);
  bool check = true;
  for (auto _ : state) {
    b.marks.menuCommand(check ? GridMenuItem::checkall : GridMenuItem::uncheckall);
    check = !check;
    b.view.statusTexts.clear();
  }
  state.SetItemsProcessed(state.iterations() * kSongs);
}
BENCHMARK(BM_CheckAllRows)->Unit(benchmark::kMillisecond);

// The totals after a click: every row of the grid and every song, half of them checked.
void BM_UpdateStatusTotals(benchmark::State& state) {
  Browser b(kSongs);
  for (int i = 0; i < kSongs; i += 2) b.songs[i].ToCopy = true;
  for (auto _ : state) {
    b.totals.UpdateStatusTotals();
    b.view.statusTexts.clear();
  }
  benchmark::DoNotOptimize(b.totals.ShownCheckedBytes());
  state.SetItemsProcessed(state.iterations() * kSongs);
}
BENCHMARK(BM_UpdateStatusTotals)->Unit(benchmark::kMicrosecond);

// The first click on a column header after a fill, from the library's table order.
void BM_SortByColumn(benchmark::State& state) {
  Browser b(kSongs);
  const int column = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    b.grid.FillSongGrid(false);
    state.ResumeTiming();
    b.grid.headerClicked(column);
  }
  state.SetLabel(QString(SongGridModel::columnSpec(column).name).toStdString());
  state.SetItemsProcessed(state.iterations() * kSongs);
}
BENCHMARK(BM_SortByColumn)
    ->Arg(SongGridModel::col_str_artist)
    ->Arg(SongGridModel::col_str_title)
    ->Arg(SongGridModel::col_str_year)
    ->Arg(SongGridModel::col_str_mb)
    ->Arg(SongGridModel::col_str_lastplayed)
    ->Unit(benchmark::kMillisecond);

// What a load ends with: all songs into the grid and the totals.
void BM_FillAfterLoad(benchmark::State& state) {
  Browser b(kSongs);
  for (auto _ : state) {
    b.grid.FillSongGrid(false);
    b.totals.UpdateStatusTotals();
    b.view.statusTexts.clear();
  }
  state.SetItemsProcessed(state.iterations() * kSongs);
}
BENCHMARK(BM_FillAfterLoad)->Unit(benchmark::kMillisecond);

// The cells a view asks for to paint one screen of 40 rows: text, check state and alignment of
// every visible column.
void BM_PaintOneScreen(benchmark::State& state) {
  Browser b(kSongs);
  b.grid.headerClicked(SongGridModel::col_str_artist);
  QList<int> visible;
  for (int c : SongGridModel::columnsByPosition())
    if (SongGridModel::columnSpec(c).shown) visible.append(c);
  int top = 0;
  for (auto _ : state) {
    for (int r = top; r < top + 40; ++r) {
      for (int c : visible) {
        const QModelIndex cell = b.grid.index(r, c);
        benchmark::DoNotOptimize(b.grid.data(cell, Qt::DisplayRole));
        benchmark::DoNotOptimize(b.grid.data(cell, Qt::CheckStateRole));
        benchmark::DoNotOptimize(b.grid.data(cell, Qt::TextAlignmentRole));
      }
    }
    top = (top + 40) % (kSongs - 40);
  }
  state.SetItemsProcessed(state.iterations() * 40 * visible.size());
}
BENCHMARK(BM_PaintOneScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
