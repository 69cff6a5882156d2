// The safe copy against cp on the same files in the same run: the chunk size must keep the copy's
// throughput near cp's. cp leaves its bytes in the page cache while the safe copy waits for them to
// reach the disk, so cp followed by a sync of the copied file is shown too; the empty-file rows give
// the cost of starting the programs, which a copy run does not pay.

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>

#include "platform/safecopy.h"

namespace {

constexpr qint64 kSongBytes = 32 * 1024 * 1024;

QTemporaryDir& scratch() {
  static QTemporaryDir dir;
  return dir;
}

// The same source file for every row, written once.
QString sourceFile(qint64 size) {
  const QString path = scratch().filePath(QStringLiteral("source-%1.mp3").arg(size));
  if (QFile::exists(path)) return path;
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return {};
  QByteArray block(1024 * 1024, Qt::Uninitialized);
  for (qsizetype i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 31 + i / 1021);
  for (qint64 left = size; left > 0; left -= block.size()) f.write(block.constData(), qMin<qint64>(left, block.size()));
  return path;
}

QString targetFile() { return scratch().filePath(QStringLiteral("copy.mp3")); }

void BM_SafeCopy(benchmark::State& state) {
  const qint64 size = state.range(1);
  const QString source = sourceFile(size);
  for (auto _ : state) {
    if (copyFileSafely(source, targetFile(), {}, state.range(0)).status != SafeCopyStatus::Copied) {
      state.SkipWithError("copy failed");
      break;
    }
    state.PauseTiming();
    QFile::remove(targetFile());
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * size);
}

void BM_Cp(benchmark::State& state) {
  const qint64 size = state.range(0);
  const bool sync = state.range(1) != 0;
  const QString source = sourceFile(size);
  for (auto _ : state) {
    if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("--preserve=timestamps"), source, targetFile()}) != 0 ||
        (sync && QProcess::execute(QStringLiteral("sync"), {targetFile()}) != 0)) {
      state.SkipWithError("cp failed");
      break;
    }
    state.PauseTiming();
    QFile::remove(targetFile());
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * size);
}

// How long the window could go without its messages while one large file copies: the longest
// stretch between two progress calls, the stretch after the last one (the closing flush and the
// rename) included.
void BM_LargeFileLongestPause(benchmark::State& state) {
  const qint64 size = state.range(0);
  const QString source = sourceFile(size);
  double longest = 0, first = 0, between = 0, last = 0;
  for (auto _ : state) {
    QElapsedTimer sinceCall;
    sinceCall.start();
    bool called = false;
    const auto stretch = [&] {
      const double ms = double(sinceCall.nsecsElapsed()) / 1e6;
      sinceCall.start();
      return ms;
    };
    const bool ok = copyFileSafely(source, targetFile(), [&](qint64) {
                      const double ms = stretch();
                      (called ? between : first) = std::max(called ? between : first, ms);
                      called = true;
                      return true;
                    }).copied();
    last = std::max(last, stretch());
    longest = std::max({first, between, last});
    if (!ok) {
      state.SkipWithError("copy failed");
      break;
    }
    state.PauseTiming();
    QFile::remove(targetFile());
    state.ResumeTiming();
  }
  state.counters["longest_pause_ms"] = longest;
  state.counters["before_first_ms"] = first;
  state.counters["between_ms"] = between;
  state.counters["after_last_ms"] = last;
  state.SetBytesProcessed(state.iterations() * size);
}

}  // namespace

BENCHMARK(BM_LargeFileLongestPause)
    ->ArgName("bytes")
    ->Arg(512 * 1024 * 1024)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SafeCopy)
    ->ArgNames({"chunk", "bytes"})
    ->Args({64 * 1024, kSongBytes})
    ->Args({256 * 1024, kSongBytes})
    ->Args({SafeCopyChunkBytes, kSongBytes})
    ->Args({4 * 1024 * 1024, kSongBytes})
    ->Args({SafeCopyChunkBytes, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Cp)
    ->ArgNames({"bytes", "sync"})
    ->Args({kSongBytes, 0})
    ->Args({kSongBytes, 1})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
