// The playlist files of a copy run on an iPod with 50,000 songs, every one copied (an empty file in
// memory, /dev/shm, so that the disk adds no noise):
// - one_playlist_text: the text of one playlist holding all 50,000 songs;
// - many_playlists_again: an automatic run's 100 playlists of 2,000 songs each, on a folder that
//   already holds them (every file is read and found in place, as on each later synchronisation);
//   the songs lie in several playlists, as they do on a real iPod.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "copy/playlistfiles.h"
#include "copy/targetpathrules.h"
#include "core/log.h"
#include "support/englishcatalogue.h"
#include "support/songfiles.h"

namespace {

constexpr int kSongs = 50000;
constexpr int kPlaylists = 100;
constexpr int kPlaylistSongs = 2000;

QString memoryFolder() {
  return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
}

struct Library {
  Library() : dir(memoryFolder() + QStringLiteral("/songlift-bench-XXXXXX")) {
    target = dir.path() + u'/';
    log = std::make_unique<Log>(englishCatalogue(), dir.filePath(QStringLiteral("log.txt")));
    rules = std::make_unique<TargetPathRules>(englishCatalogue(), *log, PathFlavour::Posix);
    for (int i = 0; i < kSongs; ++i) {
      TSingleSongInfo song;
      song.Title = QStringLiteral("Song %1").arg(i);
      song.Artist = QStringLiteral("Band %1").arg(i % 400);
      song.LengthMs = 180000 + i;
      song.Copied = true;
      song.PCFile =
          target + song.Artist + QStringLiteral("/Record %1/%2 %3.mp3").arg(i % 7).arg(i % 20).arg(song.Title);
      writeFile(song.PCFile, QByteArray());
      songs.append(song);
    }
    all.Name = QStringLiteral("Everything");
    for (int i = 0; i < kSongs; ++i) all.Items.append({i, i});
    for (int p = 0; p < kPlaylists; ++p) {
      TPlaylistInfo playlist;
      playlist.Name = QStringLiteral("Playlist %1").arg(p);
      for (int k = 0; k < kPlaylistSongs; ++k) {
        const int index = int((qint64(p) * 7919 + qint64(k) * 104729) % kSongs);
        playlist.Items.append({index, index});
      }
      playlists.append(playlist);
    }
  }

  QTemporaryDir dir;
  QString target;
  std::unique_ptr<Log> log;
  std::unique_ptr<TargetPathRules> rules;
  SongTable songs;
  TPlaylistInfo all;
  PlaylistTable playlists;
};

Library& library() {
  static Library instance;
  return instance;
}

void one_playlist_text(benchmark::State& state) {
  Library& l = library();
  for (auto _ : state) benchmark::DoNotOptimize(playlistFileText(l.all, l.songs, l.target, *l.rules));
  state.SetItemsProcessed(state.iterations() * kSongs);
}
BENCHMARK(one_playlist_text)->Unit(benchmark::kMillisecond);

void many_playlists_again(benchmark::State& state) {
  Library& l = library();
  PlaylistFiles files(englishCatalogue(), *l.log, *l.rules);
  files.WritePlaylistFiles(l.playlists, l.songs, l.target, true);
  for (auto _ : state) benchmark::DoNotOptimize(files.WritePlaylistFiles(l.playlists, l.songs, l.target, true));
  state.SetItemsProcessed(state.iterations() * kPlaylists * kPlaylistSongs);
}
BENCHMARK(many_playlists_again)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
