// Loading an iPod library: the whole load (read the file, check it, read tracks and playlists,
// resolve members) against just reading the file's bytes, for 10,000 and 50,000 songs with one
// playlist per 250 songs (50,000 songs: 200 playlists), and the parse alone on bytes in memory.
// The load should stay within a small factor of the plain read and grow linearly with the library.
// The same library with a "Play Counts" entry for every song and two On-The-Go playlists beside it
// shows what merging them adds to the load (under 5% is the aim).
// The same library stored compressed (as iTunesCDB, zlib level 1 as iTunes writes it) shows what the
// inflation adds to the load.
//
//   bench_load                        the timings
//   bench_load --peak-memory SONGS    one load in this process; prints the peak memory it added
//   bench_load --write-database SONGS FILE
//                                     writes the benchmarks' library of that many songs to FILE, for
//                                     timing songlift-cli and other readers on the same bytes
//   bench_load --write-compressed-database SONGS FILE
//                                     the same library compressed, as an iTunesCDB
//                                     (bench/compare_load.sh times both against libgpod)

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "benchlibrary.h"
#include "benchload.h"
#include "core/catalogue.h"
#include "core/log.h"
#include "core/runview.h"
#include "core/songliftstate.h"
#include "ipod/fieldrendering.h"
#include "ipod/itunesdbloader.h"
#include "ipod/parsecontext.h"
#include "ipod/playlistreader.h"
#include "ipod/sincelastsync.h"
#include "ipod/trackreader.h"
#include "platform/mappedfile.h"
#include "support/besidefilesbuilder.h"
#include "support/englishcatalogue.h"
#include "support/itunesdbbuilder.h"
#include "support/scriptedprompter.h"

namespace {

// The database file of a library of that many songs, written once per process.
QString databaseFile(int songs) {
  static std::map<int, QString> files;
  auto it = files.find(songs);
  if (it != files.end()) return it->second;
  const QString path = writeScratchFile(QStringLiteral("iTunesDB-%1").arg(songs), libraryBytes(songs));
  if (path.isEmpty()) return path;
  return files.emplace(songs, path).first->second;
}

// The same library compressed, written once per process.
QString compressedDatabaseFile(int songs) {
  static std::map<int, QString> files;
  auto it = files.find(songs);
  if (it != files.end()) return it->second;
  const QString path =
      writeScratchFile(QStringLiteral("iTunesCDB-%1").arg(songs), compressedDatabase(libraryBytes(songs)));
  if (path.isEmpty()) return path;
  return files.emplace(songs, path).first->second;
}

// Just reading the file's bytes, the way the load reads them: mapped and brought in from the page
// cache. Reading into a freshly allocated buffer instead times the allocator more than the read:
// glibc hands a 12 MB buffer back from its heap at every read, but maps a 60 MB one anew each time
// (its mapping threshold stops at 32 MB), and then every 4 KiB page of it traps on its first write.
void BM_ReadBytes(benchmark::State& state) {
  const QString path = databaseFile(int(state.range(0)));
  qint64 size = 0;
  for (auto _ : state) {
    MappedFile file;
    if (!file.map(path) || !file.load(0, file.size())) {
      state.SkipWithError("cannot read the database");
      return;
    }
    size = file.size();
    benchmark::DoNotOptimize(file.bytes().data());
  }
  state.SetBytesProcessed(state.iterations() * size);
  state.counters["MB"] = double(size) / (1024 * 1024);
}

void loadFile(benchmark::State& state, const QString& path) {
  const int songs = int(state.range(0));
  BenchLoader l;
  for (auto _ : state) {
    const LoadResult result = l.loader.loadDatabaseFile(path, QStringLiteral("/media/ipod"));
    if (!result.ok || l.state.iPodSongs.size() != songs) {
      state.SkipWithError("the load failed");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
  state.counters["songs/s"] = benchmark::Counter(double(songs), benchmark::Counter::kIsIterationInvariantRate);
}

// The same library with what an iPod records beside its database between syncs, in a folder of its
// own: a "Play Counts" entry for every song (each played, rated and with a later time, so that every
// song is merged) and two On-The-Go playlists of 100 songs. Written once per process.
QString databaseWithBesideFiles(int songs) {
  static std::map<int, QString> files;
  auto it = files.find(songs);
  if (it != files.end()) return it->second;
  const QString folder = QStringLiteral("beside-%1").arg(songs);
  if (!QDir(benchScratch().path()).mkpath(folder)) return QString();
  QList<PlayCountsEntry> entries(songs);
  for (int i = 0; i < songs; ++i)
    entries[i] = {.plays = 1 + quint32(i % 7), .lastPlayed = 3600000000u + quint32(i), .rating = quint32(i % 6) * 20};
  QList<quint32> onTheGo;
  for (int i = 0; i < 100; ++i) onTheGo << quint32(i * 37 % songs);
  if (writeScratchFile(folder + QStringLiteral("/Play Counts"), playCountsBytes({.entries = entries})).isEmpty() ||
      writeScratchFile(folder + QStringLiteral("/OTGPlaylistInfo"), onTheGoBytes({.positions = onTheGo})).isEmpty() ||
      writeScratchFile(folder + QStringLiteral("/OTGPlaylistInfo_1"), onTheGoBytes({.positions = onTheGo})).isEmpty())
    return QString();
  const QString path = writeScratchFile(folder + QStringLiteral("/iTunesDB"), libraryBytes(songs));
  if (path.isEmpty()) return path;
  return files.emplace(songs, path).first->second;
}

void BM_Load(benchmark::State& state) { loadFile(state, databaseFile(int(state.range(0)))); }
// What merging the files beside the database adds to the load: compare with BM_Load.
void BM_LoadWithBesideFiles(benchmark::State& state) { loadFile(state, databaseWithBesideFiles(int(state.range(0)))); }
void BM_LoadCompressed(benchmark::State& state) { loadFile(state, compressedDatabaseFile(int(state.range(0)))); }

// The parse alone on bytes already in memory (header, tracks, playlists, members): what the load
// adds to the read, without the allocator's and the page cache's share.
void BM_Parse(benchmark::State& state) {
  const int songs = int(state.range(0));
  QFile file(databaseFile(songs));
  if (!file.open(QIODevice::ReadOnly)) {
    state.SkipWithError("cannot open the database");
    return;
  }
  const QByteArray bytes = file.readAll();
  Log log(englishCatalogue(), benchScratch().filePath(QStringLiteral("songlift4.log")));
  RunView view;
  const FieldRenderer renderer;
  for (auto _ : state) {
    ParseContext ctx{DBBuffer(bytes), 0, englishCatalogue(), log, view};
    SongTable songTable;
    PlaylistTable playlists;
    const bool ok = CheckDatabaseHeader(ctx) && ReadTracks(ctx, songTable, renderer, QStringLiteral("/media/ipod")) &&
                    ReadPlaylists(ctx, playlists);
    ResolveMembers(playlists, songTable);
    if (!ok || songTable.size() != songs) {
      state.SkipWithError("the parse failed");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
  state.counters["songs/s"] = benchmark::Counter(double(songs), benchmark::Counter::kIsIterationInvariantRate);
}

// The merge of the files beside the database alone (reading them, adding the plays of every song,
// building the On-The-Go playlists) on tables already parsed: its share of BM_Load.
void BM_MergeSinceLastSync(benchmark::State& state) {
  const int songs = int(state.range(0));
  // The tables as the plain database gives them, merged with the files of the folder beside the copy.
  const QString besideCopy = databaseWithBesideFiles(songs);
  BenchLoader l;
  if (besideCopy.isEmpty() || !l.loader.loadDatabaseFile(databaseFile(songs), QStringLiteral("/media/ipod")).ok) {
    state.SkipWithError("the load failed");
    return;
  }
  const FieldRenderer renderer;
  const QString folder = QFileInfo(besideCopy).absolutePath();
  // Filled afresh while the clock stands, so that neither the copy nor the release of the last
  // round's tables is counted.
  SongTable songTable;
  PlaylistTable playlists;
  for (auto _ : state) {
    state.PauseTiming();
    songTable = l.state.iPodSongs;
    playlists = l.state.iPodPlaylists;
    songTable.detach();
    playlists.detach();
    state.ResumeTiming();
    MergeSinceLastSync(folder, songTable, playlists, renderer, englishCatalogue(), l.log);
    benchmark::DoNotOptimize(songTable.constData());
  }
  state.counters["songs/s"] = benchmark::Counter(double(songs), benchmark::Counter::kIsIterationInvariantRate);
}

// The two sizes of a stage are read against each other (five times the songs should take about five
// times as long), so each gets a few seconds: half a second holds only a dozen loads of 50,000
// songs, and one burst of other work on the machine then moves the ratio by a third.
constexpr double kSecondsPerSize = 3.0;
BENCHMARK(BM_ReadBytes)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->MinTime(kSecondsPerSize);
BENCHMARK(BM_LoadWithBesideFiles)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->MinTime(kSecondsPerSize);
BENCHMARK(BM_LoadCompressed)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->MinTime(kSecondsPerSize);
BENCHMARK(BM_Parse)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->MinTime(kSecondsPerSize);
BENCHMARK(BM_MergeSinceLastSync)->Arg(50000)->Unit(benchmark::kMillisecond);

// One load with the peak resident size reset just before it (Linux: "5" to clear_refs), so the
// peak shows what the load itself needs on top of what the process held.
int peakMemory(int songs) {
  const QString path = databaseFile(songs);
  if (path.isEmpty()) return 1;
  BenchLoader l;
  if (!resetPeakMemory()) return 1;
  const qint64 before = residentKb("VmRSS:");
  const LoadResult result = l.loader.loadDatabaseFile(path, QStringLiteral("/media/ipod"));
  const qint64 peak = residentKb("VmHWM:");
  const qint64 after = residentKb("VmRSS:");
  std::printf("songs %d, file %.1f MB, load %s\n", songs, double(QFileInfo(path).size()) / (1024 * 1024),
              result.ok ? "ok" : "failed");
  std::printf(
      "resident before %lld KiB, peak during the load %lld KiB (+%lld), after with the tables %lld KiB (+%lld)\n",
      before, peak, peak - before, after, after - before);
  return result.ok ? 0 : 1;
}

int writeDatabase(const char* path, const QByteArray& bytes) {
  QFile file(QString::fromLocal8Bit(path));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) return 1;
  return file.flush() ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--peak-memory") == 0) return peakMemory(std::atoi(argv[2]));
  if (argc == 4 && std::strcmp(argv[1], "--write-database") == 0)
    return writeDatabase(argv[3], libraryBytes(std::atoi(argv[2])));
  if (argc == 4 && std::strcmp(argv[1], "--write-compressed-database") == 0)
    return writeDatabase(argv[3], compressedDatabase(libraryBytes(std::atoi(argv[2]))));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
