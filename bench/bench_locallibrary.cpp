// The local library: the snapshot read of a 50,000-track library (count and every track, as the
// synchronisation reads it; target under 1 s), importing copied files (tags, store, user data and
// one mirror write per batch) at three batch sizes to show that the time per file stays flat, with
// one transaction per change against batches of songs in one transaction each, and the mirror
// write of the big library that ends every batch.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>
#include <optional>

#include "itunes/locallibrary.h"
#include "itunes/localmirror.h"
#include "itunes/localstore.h"
#include "support/audiofiles.h"

namespace {

QTemporaryDir& scratch() {
  static QTemporaryDir dir;
  return dir;
}

// A library of count tracks in the store, with tags of realistic length; made once per count.
QString bigLibrary(int count) {
  const QString musicFolder = scratch().filePath(QStringLiteral("big-%1").arg(count));
  if (QDir(musicFolder).exists()) return musicFolder;
  LocalLibrary library(musicFolder);
  LocalStore store(library.storePath());
  const LibraryPlaylistId playlist = store.createPlaylist(QStringLiteral("Songlift_01_02_2025_10_11_12"), 2, false, 0);
  for (int i = 0; i < count; ++i) {
    StoredTrack track;
    track.location = QStringLiteral("%1/Artist %2/Album %3/%4 Song title number %5.mp3")
                         .arg(library.mediaFolder())
                         .arg(i / 120)
                         .arg(i / 12)
                         .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                         .arg(i);
    track.size = 4000000 + i;
    track.name = QStringLiteral("Song title number %1").arg(i);
    track.artist = QStringLiteral("Artist %1").arg(i / 120);
    track.album = QStringLiteral("Album %1").arg(i / 12);
    track.genre = QStringLiteral("Rock");
    track.composer = QStringLiteral("Composer %1").arg(i / 50);
    track.trackNumber = i % 12 + 1;
    track.discNumber = 1;
    track.year = 1970 + i % 50;
    track.totalTimeMs = 180000 + i % 120000;
    track.bitRate = 192;
    track.rating = (i % 6) * 20;
    track.playCount = i % 40;
    track.dateAdded = QDateTime::currentDateTimeUtc();
    store.addTrack(track, i % 4 == 0 ? playlist : store.libraryPlaylist());
  }
  library.writeMirror();
  return musicFolder;
}

void BM_Snapshot(benchmark::State& state) {
  const QString musicFolder = bigLibrary(static_cast<int>(state.range(0)));
  qint64 checksum = 0;
  for (auto _ : state) {
    LocalLibrary library(musicFolder);
    const LibraryPlaylistId playlist = library.libraryPlaylist();
    const int count = library.trackCount(playlist);
    for (int i = 1; i <= count; ++i) checksum += library.trackAt(playlist, i).size;
    if (count != state.range(0)) {
      state.SkipWithError("wrong track count");
      break;
    }
  }
  benchmark::DoNotOptimize(checksum);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_MirrorWrite(benchmark::State& state) {
  const QString musicFolder = bigLibrary(static_cast<int>(state.range(0)));
  LocalLibrary library(musicFolder);
  for (auto _ : state) library.writeMirror();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The mirror's text alone, without the file write and the wait for the disk.
void BM_MirrorBuild(benchmark::State& state) {
  const QString musicFolder = bigLibrary(static_cast<int>(state.range(0)));
  LocalLibrary library(musicFolder);
  LocalStore store(library.storePath());
  qint64 bytes = 0;
  for (auto _ : state) bytes += buildLibraryMirror(store, library.mediaFolder()).size();
  state.SetBytesProcessed(bytes);
}

// The copied files, written once: one-second songs with full tags.
QStringList songFiles(int count) {
  static QStringList paths;
  for (int i = static_cast<int>(paths.size()); i < count; ++i) {
    AudioTags tags;
    tags.title = QStringLiteral("Song title number %1").arg(i);
    tags.artist = QStringLiteral("Artist %1").arg(i / 120);
    tags.album = QStringLiteral("Album %1").arg(i / 12);
    tags.genre = QStringLiteral("Rock");
    tags.composer = QStringLiteral("Composer");
    tags.trackNumber = i % 12 + 1;
    tags.discNumber = 1;
    tags.year = 1999;
    const QString path = scratch().filePath(QStringLiteral("songs/%1/%2.mp3").arg(i / 500).arg(i));
    if (writeTaggedAudioFile(path, tags, 1000) < 0) return {};
    paths.append(path);
  }
  return paths.mid(0, count);
}

// Importing count files as the import does: with scoped set, each song with its user data in a
// change scope of its own inside batches of 500 songs (one transaction per batch); without, one
// transaction per change.
void BM_Import(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const bool scoped = state.range(1) != 0;
  const QStringList files = songFiles(count);
  if (files.size() != count) {
    state.SkipWithError("cannot write the song files");
    return;
  }
  const QDateTime played = QDateTime::currentDateTimeUtc();
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const QString musicFolder = scratch().filePath(QStringLiteral("import-%1-%2").arg(count).arg(round++));
    state.ResumeTiming();
    {
      LocalLibrary library(musicFolder);
      const LibraryPlaylistId playlist = library.createPlaylist(QStringLiteral("Songlift_01_02_2025_10_11_12"));
      std::optional<LibraryChangeScope> batch;
      int inBatch = 0;
      for (const QString& file : files) {
        if (scoped && !batch) batch.emplace(library);
        std::optional<LibraryChangeScope> song;
        if (scoped) song.emplace(library);
        const QList<LibraryTrackId> added = library.addFile(playlist, file)->tracks();
        if (added.size() != 1) {
          state.SkipWithError("a file was refused");
          break;
        }
        library.setRating(added.front(), 80);
        library.setPlayedCount(added.front(), 3);
        library.setPlayedDate(added.front(), played);
        if (song) song->commit();
        if (batch && ++inBatch == 500) {
          batch->commit();
          batch.reset();
          inBatch = 0;
        }
      }
      if (batch) batch->commit();
      library.saveChanges();
    }
    state.PauseTiming();
    QDir(musicFolder).removeRecursively();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace

BENCHMARK(BM_Snapshot)->ArgName("tracks")->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MirrorWrite)->ArgName("tracks")->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MirrorBuild)->ArgName("tracks")->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Import)
    ->ArgNames({"files", "scoped"})
    ->ArgsProduct({{100, 1000, 4000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
