// Loading damaged databases crafted to cost a reader as much as their bytes allow (a far data set
// of length 1, playlists of 1-byte objects or items, a 0-count list of tiny tracks, a playlist
// flood, a track of damaged data objects that would each write a log line), at 1, 2 and 4 MiB.
// Every load, failed or not, should take time in proportion to the file: the "per MiB" counter
// (the time of one load per MiB of file) stays flat across the sizes of one kind.
//
//   bench_crafted                          the timings
//   bench_crafted --peak-memory KIND MIB   one load in this process; prints the peak memory it added

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "benchload.h"
#include "core/log.h"
#include "core/runview.h"
#include "core/songliftstate.h"
#include "ipod/itunesdbloader.h"
#include "support/englishcatalogue.h"
#include "support/itunesdbbuilder.h"
#include "support/scriptedprompter.h"

namespace {

// The crafted file of that kind and size, written once per process.
QString craftedFile(int kind, qint64 mebibytes) {
  static std::map<std::pair<int, qint64>, QString> files;
  const auto key = std::make_pair(kind, mebibytes);
  if (auto it = files.find(key); it != files.end()) return it->second;
  const QString path = writeScratchFile(QStringLiteral("crafted-%1-%2").arg(kind).arg(mebibytes),
                                        craftedDatabase(static_cast<CraftedDamage>(kind), mebibytes * 1024 * 1024));
  if (path.isEmpty()) return path;
  return files.emplace(key, path).first->second;
}

void BM_LoadCrafted(benchmark::State& state) {
  const int kind = int(state.range(0));
  const qint64 mebibytes = state.range(1);
  const QString path = craftedFile(kind, mebibytes);
  if (path.isEmpty()) {
    state.SkipWithError("cannot write the crafted file");
    return;
  }
  BenchLoader l;
  for (auto _ : state) {
    const LoadResult result = l.loader.loadDatabaseFile(path, QStringLiteral("/media/ipod"));
    benchmark::DoNotOptimize(result.ok);
  }
  state.SetBytesProcessed(state.iterations() * mebibytes * 1024 * 1024);
  // Seconds per iteration divided by the MiB of the file: printed with its time unit (1.2ms per MiB).
  state.counters["per MiB"] = benchmark::Counter(
      double(mebibytes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void craftedArguments(benchmark::internal::Benchmark* b) {
  b->ArgNames({"kind", "MiB"});
  for (const CraftedDamage kind :
       {CraftedDamage::FarDataSet, CraftedDamage::OneByteObjects, CraftedDamage::OneByteItems,
        CraftedDamage::TinyTracks, CraftedDamage::PlaylistFlood, CraftedDamage::DamagedObjects})
    for (const int mebibytes : {1, 2, 4}) b->Args({int(kind), mebibytes});
}

BENCHMARK(BM_LoadCrafted)->Apply(craftedArguments)->Unit(benchmark::kMillisecond);

// One load with the peak resident size reset just before it (Linux: "5" to clear_refs).
int peakMemory(int kind, qint64 mebibytes) {
  const QString path = craftedFile(kind, mebibytes);
  if (path.isEmpty()) return 1;
  BenchLoader l;
  if (!resetPeakMemory()) return 1;
  const qint64 before = residentKb("VmRSS:");
  const LoadResult result = l.loader.loadDatabaseFile(path, QStringLiteral("/media/ipod"));
  const qint64 peak = residentKb("VmHWM:");
  std::printf("kind %d, file %lld MiB, load %s, songs %lld, playlists %lld\n", kind, mebibytes,
              result.ok ? "ok" : "failed", qint64(l.state.iPodSongs.size()), qint64(l.state.iPodPlaylists.size()));
  std::printf("resident before %lld KiB, peak during the load %lld KiB (+%lld, %.2f times the file)\n", before, peak,
              peak - before, double(peak - before) / double(mebibytes * 1024));
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--peak-memory") == 0)
    return peakMemory(std::atoi(argv[2]), std::atoll(argv[3]));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
