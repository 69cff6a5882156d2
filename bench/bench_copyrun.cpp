// The copy run against cp on the same songs in the same run: 1,000 files of 1 to 10 MB (set
// SONGLIFT_BENCH_COPY_SONGS for another count) copied from a fake iPod on the same disk.
//
// Rows (kind 0: the many songs, 1: the small ones, 2: one file of 512 MB), each once per run
// since one pass writes gigabytes:
// - cp: `cp -r --preserve=timestamps` of the iPod's music folder, one process for every file;
// - cp_sync: the same followed by `sync -f`, so that its bytes are on the disk as the run's are;
// - safecopy_loop: the data copy alone (copyFileSafely per file into one folder);
// - copy_run: the whole run (naming, checks, marks, status, log and the data copy).
// The per-song overhead is (copy_run - safecopy_loop) / songs, measured on songs of 4 KB in memory
// (/dev/shm), where the data copy costs next to nothing and the disk adds no noise.
//
// It also writes the iPod trees of bench/compare_copy.sh, which compares songlift-cli with cp and
// rsync process against process:
//   bench_copyrun --write-ipod SONGS MIN_BYTES MAX_BYTES ROOT   songs of sizes spread between the two
//   bench_copyrun --write-tagged-ipod SONGS ROOT [SECONDS]      tagged songs of about 8 KB, or of
//                                                                about 16 KB per second of sound

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "browser/displaystate.h"
#include "browser/songgridmodel.h"
#include "browser/statustotals.h"
#include "copy/copyrun.h"
#include "copy/namingscheme.h"
#include "core/runview.h"
#include "core/settings.h"
#include "platform/safecopy.h"
#include "support/itunesdbbuilder.h"
#include "support/loadharness.h"
#include "sync/taggedipod.h"

namespace {

// The many songs of the throughput rows, the small ones of the overhead rows, and one large file
// for the longest pause the window sees.
enum Kind { Many, Small, OneLarge };

int songCount(Kind kind = Many) {
  if (kind == OneLarge) return 1;
  const int wanted = qEnvironmentVariableIntValue("SONGLIFT_BENCH_COPY_SONGS");
  return wanted > 0 ? wanted : 1000;
}

// 1 MB to 10 MB, spread evenly and the same every run; 4 KB for the overhead rows.
qint32 songBytes(int i, Kind kind) {
  if (kind == OneLarge) return 512 * 1024 * 1024;
  return kind == Small ? 4096 : 1024 * 1024 + qint32((qint64(i) * 7919 * 4099) % (9 * 1024 * 1024));
}

// Records the longest stretch between two calls that let window messages through.
class PauseView : public RunView {
 public:
  bool pumpMessages() override {
    if (since_.isValid()) longestMs = std::max(longestMs, double(since_.nsecsElapsed()) / 1e6);
    since_.start();
    return false;
  }
  double longestMs = 0;

 private:
  QElapsedTimer since_;
};

QString memoryFolder() {
  return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
}

// The iPod, its songs written once for every row.
struct Songs {
  explicit Songs(Kind kind) : base(kind == Small ? memoryFolder() : QDir::tempPath()) {
    ITunesDBBuilder builder;
    for (int i = 1; i <= songCount(kind); ++i) {
      builder.addTrack(
          {.id = i,
           .title = QStringLiteral("Song %1").arg(i),
           .artist = QStringLiteral("Band %1").arg(i % 40),
           .album = QStringLiteral("Record %1").arg(i % 90),
           .location = QStringLiteral(":iPod_Control:Music:F%1:S%2.mp3").arg(i % 20, 2, 10, QChar(u'0')).arg(i),
           .sizeBytes = songBytes(i, kind),
           .trackNr = i % 20 + 1});
    }
    // The fake iPod goes where the temporary folders are made.
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(base));
    harness.loadBytes(builder.build());
    qputenv("TMPDIR", oldTemp);
    QByteArray block(1024 * 1024, Qt::Uninitialized);
    for (qsizetype k = 0; k < block.size(); ++k) block[k] = static_cast<char>(k * 131 + k / 977);
    for (const TSingleSongInfo& song : harness.state.iPodSongs) {
      QDir().mkpath(song.iPodFile.left(song.iPodFile.lastIndexOf(u'/')));
      QFile f(song.iPodFile);
      if (!f.open(QIODevice::WriteOnly)) continue;
      for (qint64 left = song.Size; left > 0; left -= block.size()) {
        block[0] = static_cast<char>(left);  // no two blocks alike, so nothing can share them
        f.write(block.constData(), qMin<qint64>(left, block.size()));
      }
      totalBytes += song.Size;
    }
    // The first row must not pay for writing the sources out.
    QProcess::execute(QStringLiteral("sync"), {QStringLiteral("-f"), musicFolder()});
  }
  QString musicFolder() const { return harness.iPod->root() + QStringLiteral("/iPod_Control/Music"); }

  // A fresh target folder beside the iPod, so that every row writes to the same disk. What earlier
  // rows left to write is written first, untimed.
  std::unique_ptr<QTemporaryDir> freshTarget() const {
    QProcess::execute(QStringLiteral("sync"), {QStringLiteral("-f"), base});
    return std::make_unique<QTemporaryDir>(base + "/copyrun-XXXXXX");
  }

  QString base;
  LoadHarness harness;
  qint64 totalBytes = 0;
};

Songs& songs(Kind kind = Many) {
  static Songs many(Many);
  static Songs small(Small);
  static Songs large(OneLarge);
  return kind == Many ? many : kind == Small ? small : large;
}

double cpMs = 0, cpSyncMs = 0, loopMs[3] = {0, 0, 0}, runMs[3] = {0, 0, 0};

void report(benchmark::State& state, double ms, Kind kind = Many) {
  state.SetIterationTime(ms / 1000.0);
  state.SetBytesProcessed(songs(kind).totalBytes);
  state.counters["songs"] = songCount(kind);
}

void BM_Cp(benchmark::State& state) {
  const bool sync = state.range(0) != 0;
  for (auto _ : state) {
    const auto target = songs().freshTarget();
    QElapsedTimer t;
    t.start();
    const bool ok =
        QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), QStringLiteral("--preserve=timestamps"),
                                                 songs().musicFolder(), target->path()}) == 0 &&
        (!sync || QProcess::execute(QStringLiteral("sync"), {QStringLiteral("-f"), target->path()}) == 0);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (!ok) state.SkipWithError("cp failed");
    (sync ? cpSyncMs : cpMs) = ms;
    report(state, ms);
  }
}

void BM_SafeCopyLoop(benchmark::State& state) {
  const auto kind = Kind(state.range(0));
  for (auto _ : state) {
    const auto target = songs(kind).freshTarget();
    QElapsedTimer t;
    t.start();
    int n = 0;
    for (const TSingleSongInfo& song : songs(kind).harness.state.iPodSongs)
      if (!copyFileSafely(song.iPodFile, target->filePath(QString::number(++n) + QStringLiteral(".mp3"))).copied())
        state.SkipWithError("copy failed");
    loopMs[kind] = double(t.nsecsElapsed()) / 1e6;
    report(state, loopMs[kind], kind);
  }
}

void BM_CopyRun(benchmark::State& state) {
  const auto kind = Kind(state.range(0));
  LoadHarness& h = songs(kind).harness;
  for (auto _ : state) {
    const auto target = songs(kind).freshTarget();
    for (TSingleSongInfo& song : h.state.iPodSongs) {
      song.ToCopy = true;
      song.Copied = false;
    }
    SettingsValues settings;
    SongGridModel grid(h.state.iPodSongs, h.catalogue);
    PauseView view;
    StatusTotals totals(grid, h.catalogue, view);
    NamingScheme naming(h.catalogue, *h.log, settings, h.state.iPodSongs, PathFlavour::Posix, &grid);
    DisplayStateControl display;
    CopyRunHooks hooks;
    const QString folder = target->path();
    hooks.chooseTargetFolder = [&folder]() -> std::optional<QString> { return folder; };
    CopyRun run(h.state, h.catalogue, *h.log, h.prompter, view, grid, totals, display, naming, hooks);
    grid.FillSongGrid(false);
    h.prompter.queueAnswers({false});  // no import
    QElapsedTimer t;
    t.start();
    run.RunCopy();
    runMs[kind] = double(t.nsecsElapsed()) / 1e6;
    if (h.state.CopiedTotal != songCount(kind)) state.SkipWithError("not every song was copied");
    report(state, runMs[kind], kind);
    state.counters["longest_pause_ms"] = view.longestMs;
  }
}

}  // namespace

BENCHMARK(BM_Cp)->ArgName("sync")->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SafeCopyLoop)
    ->ArgName("kind")
    ->Arg(Many)
    ->Arg(Small)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyRun)
    ->ArgName("kind")
    ->Arg(Many)
    ->Arg(Small)
    ->Arg(OneLarge)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Song files and their database below root, the songs spread over folders as an iPod spreads them.
int writeiPod(int count, qint64 minBytes, qint64 maxBytes, const QString& root) {
  ITunesDBBuilder builder;
  QByteArray block(1024 * 1024, Qt::Uninitialized);
  for (qsizetype k = 0; k < block.size(); ++k) block[k] = static_cast<char>(k * 131 + k / 977);
  for (int i = 1; i <= count; ++i) {
    const qint64 size = minBytes + (maxBytes > minBytes ? (qint64(i) * 7919 * 4099) % (maxBytes - minBytes + 1) : 0);
    const QString folder = QStringLiteral("F%1").arg(i % 20, 2, 10, QChar(u'0'));
    const QString name = QStringLiteral("S%1.mp3").arg(i);
    QDir().mkpath(root + QStringLiteral("/iPod_Control/Music/") + folder);
    QFile f(root + QStringLiteral("/iPod_Control/Music/") + folder + u'/' + name);
    if (!f.open(QIODevice::WriteOnly)) return 1;
    for (qint64 left = size; left > 0; left -= block.size()) {
      block[0] = static_cast<char>(left + i);  // no two blocks alike, so nothing can share them
      if (f.write(block.constData(), qMin<qint64>(left, block.size())) < 0) return 1;
    }
    builder.addTrack({.id = i,
                      .title = QStringLiteral("Song %1").arg(i),
                      .artist = QStringLiteral("Band %1").arg(i % 40),
                      .album = QStringLiteral("Record %1").arg(i % 90),
                      .location = QStringLiteral(":iPod_Control:Music:%1:%2").arg(folder, name),
                      .sizeBytes = qint32(size),
                      .trackNr = i % 20 + 1});
  }
  QDir().mkpath(root + QStringLiteral("/iPod_Control/iTunes"));
  QFile database(root + QStringLiteral("/iPod_Control/iTunes/iTunesDB"));
  const QByteArray bytes = builder.build();
  return database.open(QIODevice::WriteOnly) && database.write(bytes) == bytes.size() ? 0 : 1;
}

int main(int argc, char** argv) {
  if (argc == 6 && std::strcmp(argv[1], "--write-ipod") == 0)
    return writeiPod(std::atoi(argv[2]), std::atoll(argv[3]), std::atoll(argv[4]), QString::fromLocal8Bit(argv[5]));
  if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "--write-tagged-ipod") == 0) {
    // About 8 KB of sound each unless told how long the songs last.
    const QString root = QString::fromLocal8Bit(argv[3]);
    const int lengthMs = argc == 5 ? std::atoi(argv[4]) * 1000 : 500;
    return QDir().mkpath(root) && !writeTaggediPod(root, std::atoi(argv[2]), {}, lengthMs).isEmpty() ? 0 : 1;
  }
  benchmark::Initialize(&argc, argv);
  songs(Many);
  songs(Small);
  songs(OneLarge);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (cpMs > 0 && runMs[Many] > 0) {
    std::printf("copy run throughput / cp --preserve=timestamps: %.2f\n", cpMs / runMs[Many]);
    if (cpSyncMs > 0) std::printf("copy run throughput / cp + sync: %.2f\n", cpSyncMs / runMs[Many]);
  }
  if (loopMs[Small] > 0 && runMs[Small] > 0)
    std::printf("per-song overhead outside the data copy: %.3f ms\n", (runMs[Small] - loopMs[Small]) / songCount());
  return 0;
}
