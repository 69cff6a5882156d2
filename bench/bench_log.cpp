// Appending to the log must cost what is appended, not what the log already holds: a copy run writes
// a line per song into a log that keeps every earlier start.

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/catalogue.h"
#include "core/log.h"
#include "platform/atomicfile.h"
#include "support/englishcatalogue.h"

namespace {

constexpr int kAppendedLines = 10000;

QString logLine(int i) {
  return QStringLiteral("   Copied: Artist %1 - Song title number %1 (Album %2).mp3").arg(i).arg(i / 12);
}

// A log file of `count` lines as an earlier start left it, loaded and brought up to date once.
std::unique_ptr<Log> earlierLog(const QString& path, int count) {
  QStringList lines;
  lines.reserve(count);
  for (int i = 0; i < count; ++i) lines << logLine(i);
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return nullptr;
  f.write(Log::fileBytes(lines));
  f.close();
  auto log = std::make_unique<Log>(englishCatalogue(), path);
  log->loadFromFile();
  log->AppendLog(QStringLiteral("-------------------------------------------------------------------------------"));
  return log;
}

void BM_AppendLines(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("songlift4.log"));
  const int existing = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<Log> log = earlierLog(path, existing);
    if (!log) {
      state.SkipWithError("cannot write the log file");
      break;
    }
    state.ResumeTiming();
    for (int i = 0; i < kAppendedLines; ++i) log->AppendLog(logLine(i));
    state.PauseTiming();
    if (log->LogNotSaved()) state.SkipWithError("log not saved");
    log.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kAppendedLines);
}
BENCHMARK(BM_AppendLines)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// What each line would cost if it rewrote the whole file.
void BM_FullRewrite(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("songlift4.log"));
  std::unique_ptr<Log> log = earlierLog(path, static_cast<int>(state.range(0)));
  if (!log) {
    state.SkipWithError("cannot write the log file");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(replaceFileAtomically(path, Log::fileBytes(log->lines())));
}
BENCHMARK(BM_FullRewrite)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
