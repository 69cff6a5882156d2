// Comparing the iPod's songs with the library snapshot: every song is looked up by (title, size)
// and checked when the library lacks it. Measured for 10,000 and 50,000 iPod songs against a
// snapshot of as many tracks, of which four in five match a song (the others are the library's own
// music), so both the hit and the miss paths are taken. The index is built inside each run, as the
// comparison builds it every time; it should stay well under 100 ms for 50,000 against 50,000.
//
// BM_NestedWalk is the first-match walk over the snapshot that the index replaces, on 2,000 songs,
// for scale: it grows with songs x tracks.

#include <benchmark/benchmark.h>

#include "core/songmodel.h"
#include "itunes/snapshotindex.h"
#include "support/songtablebuilder.h"

namespace {

// The snapshot of a library that holds four songs in five of the iPod (some of them twice) and as
// many tracks of its own, in a library order unlike the iPod's.
SongTable snapshotFor(const SongTable& iPod) {
  SongTable snapshot;
  snapshot.reserve(iPod.size());
  for (qsizetype i = iPod.size() - 1; i >= 0 && snapshot.size() < iPod.size(); --i) {
    TSingleSongInfo track = iPod[i];
    if (i % 5 == 0) {
      track.Title += QStringLiteral(" (live)");
    } else if (i % 7 == 0) {
      track.Size += 1;  // another encoding of the same recording
    }
    track.iTunesLocation = QStringLiteral("/home/user/Music/Songlift Library/Music/%1.mp3").arg(i);
    snapshot.append(track);
  }
  return snapshot;
}

void BM_CompareWithSnapshot(benchmark::State& state) {
  const int count = int(state.range(0));
  SongTable songs = syntheticLibrary(count);
  const SongTable snapshot = snapshotFor(songs);
  for (auto _ : state) {
    markSongsMissingFrom(songs, snapshot);
    benchmark::DoNotOptimize(songs.constData());
  }
  qsizetype missing = 0;
  for (const TSingleSongInfo& song : songs) missing += song.ToCopy ? 1 : 0;
  state.counters["missing"] = double(missing);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CompareWithSnapshot)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_NestedWalk(benchmark::State& state) {
  const int count = int(state.range(0));
  SongTable songs = syntheticLibrary(count);
  const SongTable snapshot = snapshotFor(songs);
  for (auto _ : state) {
    for (TSingleSongInfo& song : songs) {
      song.ToCopy = true;
      for (const TSingleSongInfo& track : snapshot) {
        if (track.Title == song.Title && track.Size == song.Size) {
          song.ToCopy = false;
          song.iTunesLocation = track.iTunesLocation;
          break;
        }
      }
    }
    benchmark::DoNotOptimize(songs.constData());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_NestedWalk)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
