// One keystroke in the search field and one click in a browse list, each on a library of 50,000
// songs: a full pass over the song table and a refill of the song grid (and of the narrowed lists),
// which must stay quick enough to follow typing.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <memory>

#include "browser/browser.h"
#include "browser/search.h"
#include "browser/songgridmodel.h"
#include "browser/statustotals.h"
#include "core/catalogue.h"
#include "core/log.h"
#include "core/runview.h"
#include "core/settings.h"
#include "support/scriptedprompter.h"
#include "support/songtablebuilder.h"

namespace {

constexpr int kSongs = 50000;

struct Library {
  Library() {
    catalogue.load(QStringLiteral("ENG"), QStringLiteral("4.2"));
    songs = syntheticLibrary(kSongs);
    TPlaylistInfo library;
    library.IsMaster = true;
    playlists = {library};
    log = std::make_unique<Log>(catalogue, dir.filePath(QStringLiteral("songlift4.log")));
    settings = std::make_unique<Settings>(catalogue, *log, prompter, dir.filePath(QStringLiteral("songlift4.ini")),
                                          QStringLiteral("4.2"));
    settings->LoadSettings();
    grid = std::make_unique<SongGridModel>(songs, catalogue);
    totals = std::make_unique<StatusTotals>(*grid, catalogue, view);
    browser = std::make_unique<Browser>(songs, playlists, *grid, *totals, catalogue);
    search = std::make_unique<Search>(*browser, *grid, *totals, *settings);
    browser->libraryLoaded();
  }

  QTemporaryDir dir;
  Catalogue catalogue;
  ScriptedPrompter prompter;
  RunView view;
  SongTable songs;
  PlaylistTable playlists;
  std::unique_ptr<Log> log;
  std::unique_ptr<Settings> settings;
  std::unique_ptr<SongGridModel> grid;
  std::unique_ptr<StatusTotals> totals;
  std::unique_ptr<Browser> browser;
  std::unique_ptr<Search> search;
};

// Types one more character and takes it back, so every iteration is one change of the text with
// all six fields switched on.
void typeAndTakeBack(benchmark::State& state, const QString& shorter, const QString& longer) {
  Library lib;
  bool useLonger = true;
  qsizetype shown = 0;
  for (auto _ : state) {
    lib.search->Edit_SearchChange(useLonger ? longer : shorter);
    useLonger = !useLonger;
    shown += lib.grid->rowCount();
  }
  state.counters["rows"] = benchmark::Counter(double(shown), benchmark::Counter::kAvgIterations);
}

void BM_SearchKeystroke_FewMatches(benchmark::State& state) {
  typeAndTakeBack(state, QStringLiteral("album 41"), QStringLiteral("album 412"));
}
// Nothing matches, so every song tests all six fields.
void BM_SearchKeystroke_NoMatch(benchmark::State& state) {
  typeAndTakeBack(state, QStringLiteral("zq"), QStringLiteral("zqx"));
}
// Nearly every song matches, so the grid is refilled with nearly the whole library.
void BM_SearchKeystroke_ManyMatches(benchmark::State& state) {
  typeAndTakeBack(state, QStringLiteral("s"), QStringLiteral("so"));
}

// Alternates between two rows of one list; each click is a change of choice.
void clickBetween(benchmark::State& state, BrowseList list, int first, int second) {
  Library lib;
  bool useFirst = true;
  for (auto _ : state) {
    lib.browser->GridView_BrowseListboxesMouseDown(list, useFirst ? first : second);
    useFirst = !useFirst;
  }
}

// Genre to genre: the genre filter over the library, the artist and album lists rebuilt.
void BM_BrowseClick_Genre(benchmark::State& state) { clickBetween(state, BrowseList::Genre, 1, 2); }
// A genre and the All row: the artist and album lists are rebuilt from the whole library.
void BM_BrowseClick_GenreAndAll(benchmark::State& state) { clickBetween(state, BrowseList::Genre, 0, 3); }
void BM_BrowseClick_Artist(benchmark::State& state) { clickBetween(state, BrowseList::Artist, 5, 250); }

}  // namespace

BENCHMARK(BM_SearchKeystroke_FewMatches)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchKeystroke_NoMatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchKeystroke_ManyMatches)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrowseClick_Genre)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrowseClick_GenreAndAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrowseClick_Artist)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
