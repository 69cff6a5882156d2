// The playlist files a copy run writes beside the copies, checked as another player would read them:
// each file is parsed against the format and every path in it is resolved against the file's folder.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "copy/copyrun.h"
#include "core/settings.h"
#include "support/copyrunrig.h"
#include "support/itunesdbbuilder.h"
#include "support/loadharness.h"
#include "support/m3u8reader.h"
#include "support/songfiles.h"

namespace {

constexpr qint32 kSongBytes = 100;

struct Song {
  QString title;
  QString artist = QStringLiteral("Band");
  qint32 lengthMs = 180000;
};

// An iPod whose songs 1..n (track number i, album "Record") lie as real files on it, with the given
// playlists, loaded and ready for a copy run into target/. Playlist files are switched on.
struct PlaylistFixture {
  PlaylistFixture(const QList<Song>& songs, const QList<PlaylistSpec>& playlists) : songCount(int(songs.size())) {
    ITunesDBBuilder builder;
    for (int i = 1; i <= songCount; ++i) {
      const Song& song = songs.at(i - 1);
      builder.addTrack({.id = i,
                        .title = song.title,
                        .artist = song.artist,
                        .album = u"Record",
                        .location = QStringLiteral(":iPod_Control:Music:F00:S%1.mp3").arg(i),
                        .sizeBytes = kSongBytes,
                        .lengthMs = song.lengthMs,
                        .trackNr = i});
    }
    for (const PlaylistSpec& playlist : playlists) builder.addPlaylist(playlist);
    harness.loadBytes(builder.build());
    for (int i = 1; i <= songCount; ++i) writeFile(musicFile(i), numberedSongBytes(i, kSongBytes));
    target = base.filePath(QStringLiteral("target"));
    QDir().mkpath(target);
    settings.WritePlaylistsAsM3U8 = true;
    CopyRunHooks hooks;
    hooks.chooseTargetFolder = [this]() -> std::optional<QString> { return target; };
    hooks.findiTunesMusicFolder = [this] { return target; };
    rig = std::make_unique<CopyRunRig>(harness, settings, hooks);
  }

  QString musicFile(int i) const {
    return harness.iPod->root() + QStringLiteral("/iPod_Control/Music/F00/S%1.mp3").arg(i);
  }
  QString inTarget(const QString& name) const { return target + u'/' + name; }

  // Checks the named playlists and every song of the iPod, as a user ticking them would.
  void checkPlaylists(const QStringList& names) {
    for (TSingleSongInfo& song : harness.state.iPodSongs) song.ToCopy = true;
    for (TPlaylistInfo& playlist : harness.state.iPodPlaylists) playlist.ToCopy = names.contains(playlist.Name);
  }
  // A manual run that declines the import.
  void copy() {
    harness.prompter.queueAnswers({false});
    rig->run.RunCopy();
  }
  // A new scan of the iPod, which forgets what earlier runs copied.
  void rescan() {
    harness.loadiPod(harness.iPod->root());
    rig->grid.FillSongGrid(false);
  }
  QStringList playlistFiles() const {
    return QDir(target).entryList({QStringLiteral("*.m3u8")}, QDir::Files | QDir::Hidden, QDir::Name);
  }

  int songCount;
  LoadHarness harness;
  SettingsValues settings;
  QTemporaryDir base;
  QString target;
  std::unique_ptr<CopyRunRig> rig;
};

// Reads a playlist file as a player would; every entry must name an existing file below the
// playlist's folder. Returns the entries' paths relative to that folder.
QStringList workingEntries(const QString& playlistFile) {
  const M3u8Reading reading = readM3u8(readFile(playlistFile));
  if (!reading.ok()) return {QStringLiteral("<not a playlist: %1>").arg(reading.problem)};
  const QDir folder = QFileInfo(playlistFile).absoluteDir();
  QStringList relative;
  for (const QString& path : resolvedPaths(reading, playlistFile)) {
    if (!QFileInfo(path).isFile()) return {QStringLiteral("<no file at %1>").arg(path)};
    if (path.startsWith(u"..") || !path.startsWith(folder.absolutePath() + u'/'))
      return {QStringLiteral("<outside the folder: %1>").arg(path)};
    relative << folder.relativeFilePath(path);
  }
  return relative;
}

}  // namespace

Q_DECLARE_METATYPE(Song)

class TestPlaylistFiles : public QObject {
  Q_OBJECT
 private slots:
  void listsTheCopiedMembersInOrder_data();
  void listsTheCopiedMembersInOrder();
  void playlistNameMakesOneFileInTheTarget_data();
  void playlistNameMakesOneFileInTheTarget();
  void secondRun_data();
  void secondRun();
  void whichPlaylistsGetAFile_data();
  void whichPlaylistsGetAFile();
  void syncWithNothingToCopyListsTheLibrarysFiles();
};

void TestPlaylistFiles::listsTheCopiedMembersInOrder_data() {
  QTest::addColumn<QList<Song>>("songs");
  QTest::addColumn<QList<qint32>>("members");
  QTest::addColumn<QList<int>>("missingOniPod");
  QTest::addColumn<QByteArray>("expected");

  const QList<Song> three = {{QStringLiteral("One"), QStringLiteral("Band"), 200000},
                             {QStringLiteral("Two"), QStringLiteral("Band"), 65500},
                             {QStringLiteral("Three"), QStringLiteral("Band"), 1000}};
  // Lengths are rounded, not cut: 65.5 s is 66, which the iPod's "1:05" would not tell.
  QTest::newRow("iPod order, not table order") << three << QList<qint32>{3, 1, 2} << QList<int>{}
                                               << QByteArray(
                                                      "#EXTM3U\n"
                                                      "#EXTINF:1,Band - Three\nBand/Record/03 Three.mp3\n"
                                                      "#EXTINF:200,Band - One\nBand/Record/01 One.mp3\n"
                                                      "#EXTINF:66,Band - Two\nBand/Record/02 Two.mp3\n");
  QTest::newRow("a song twice") << three << QList<qint32>{1, 2, 1} << QList<int>{}
                                << QByteArray(
                                       "#EXTM3U\n"
                                       "#EXTINF:200,Band - One\nBand/Record/01 One.mp3\n"
                                       "#EXTINF:66,Band - Two\nBand/Record/02 Two.mp3\n"
                                       "#EXTINF:200,Band - One\nBand/Record/01 One.mp3\n");
  QTest::newRow("a failed song is left out") << three << QList<qint32>{1, 2, 3} << QList<int>{2}
                                             << QByteArray(
                                                    "#EXTM3U\n"
                                                    "#EXTINF:200,Band - One\nBand/Record/01 One.mp3\n"
                                                    "#EXTINF:1,Band - Three\nBand/Record/03 Three.mp3\n");
  QTest::newRow("no artist, no length") << QList<Song>{{QStringLiteral("One"), QString(), 0}} << QList<qint32>{1}
                                        << QList<int>{} << QByteArray("#EXTM3U\n#EXTINF:-1,One\nRecord/01 One.mp3\n");
  QTest::newRow("no title") << QList<Song>{{QString(), QStringLiteral("Band"), 5000}} << QList<qint32>{1}
                            << QList<int>{} << QByteArray("#EXTM3U\n#EXTINF:5,Band - 01 S1\nBand/Record/01 S1.mp3\n");
  // Folder and file names as the naming scheme cleans them; the text keeps the tags as they are.
  QTest::newRow("non-ASCII names and a separator in a tag")
      << QList<Song>{{QStringLiteral("Café"), QStringLiteral("Sigur Rós"), 3000},
                     {QStringLiteral("夜の歌"), QStringLiteral("AC/DC"), 4000},
                     {QStringLiteral("Ærø 🎵 Dür?"), QStringLiteral("Björk"), 6000}}
      << QList<qint32>{2, 3, 1} << QList<int>{}
      << QByteArray(
             "#EXTM3U\n"
             "#EXTINF:4,AC/DC - 夜の歌\nAC_DC/Record/02 夜の歌.mp3\n"
             "#EXTINF:6,Björk - Ærø 🎵 Dür?\nBjörk/Record/03 Ærø 🎵 Dür_.mp3\n"
             "#EXTINF:3,Sigur Rós - Café\nSigur Rós/Record/01 Café.mp3\n");
  // A path line that begins with "#" would be read as a comment.
  QTest::newRow("path beginning with #") << QList<Song>{{QStringLiteral("One"), QStringLiteral("#1 Fans"), 1000}}
                                         << QList<qint32>{1} << QList<int>{}
                                         << QByteArray(
                                                "#EXTM3U\n#EXTINF:1,#1 Fans - One\n./#1 Fans/Record/01 One.mp3\n");
  // A control character in a tag is a blank in the text. A line break that reached the file's name
  // cannot stand in a path line, so that song is left out rather than breaking the file.
  QTest::newRow("control characters in tags")
      << QList<Song>{{QStringLiteral("One\tTab")}, {QStringLiteral("Two\nLines")}} << QList<qint32>{1, 2}
      << QList<int>{} << QByteArray("#EXTM3U\n#EXTINF:180,Band - One Tab\nBand/Record/01 One\tTab.mp3\n");
}

void TestPlaylistFiles::listsTheCopiedMembersInOrder() {
  QFETCH(QList<Song>, songs);
  QFETCH(QList<qint32>, members);
  QFETCH(QList<int>, missingOniPod);
  QFETCH(QByteArray, expected);
  PlaylistFixture f(songs, {{.name = u"Mix", .trackIds = members}});
  for (int i : missingOniPod) QVERIFY(QFile::remove(f.musicFile(i)));
  f.checkPlaylists({QStringLiteral("Mix")});
  f.copy();

  const QString playlist = f.inTarget(QStringLiteral("Mix.m3u8"));
  const QByteArray written = readFile(playlist);
  QCOMPARE(written, expected);
  const M3u8Reading reading = readM3u8(written);
  QVERIFY2(reading.ok(), qPrintable(reading.problem));
  const QStringList entries = workingEntries(playlist);
  QCOMPARE(entries.size(), reading.entries.size());
  for (const QString& entry : entries) QVERIFY2(!entry.startsWith(u'<'), qPrintable(entry));
  QVERIFY(f.harness.log->lines().contains(QStringLiteral("Playlist \"Mix\" written to %1").arg(playlist)));
}

void TestPlaylistFiles::playlistNameMakesOneFileInTheTarget_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("fileName");
  QTest::newRow("slash") << QStringLiteral("Road/Trip") << QStringLiteral("Road_Trip.m3u8");
  QTest::newRow("backslash") << QStringLiteral("Road\\Trip") << QStringLiteral("Road_Trip.m3u8");
  QTest::newRow("parent folders") << QStringLiteral("../../outside") << QStringLiteral("_._.._outside.m3u8");
  QTest::newRow("only dots") << QStringLiteral("..") << QStringLiteral("_..m3u8");
  QTest::newRow("hidden name") << QStringLiteral(".secret") << QStringLiteral("_secret.m3u8");
  QTest::newRow("characters Windows forbids") << QStringLiteral("a:b*c?\"<>|") << QStringLiteral("a_b_c_____.m3u8");
  QTest::newRow("no name") << QString() << QStringLiteral("Playlist.m3u8");
  // 66 of these characters are 198 bytes; a 67th would pass the 200 that leave room for a number.
  QTest::newRow("long name") << QStringLiteral("歌").repeated(120)
                             << QStringLiteral("歌").repeated(66) + QStringLiteral(".m3u8");
}

void TestPlaylistFiles::playlistNameMakesOneFileInTheTarget() {
  QFETCH(QString, name);
  QFETCH(QString, fileName);
  PlaylistFixture f({{QStringLiteral("One")}}, {{.name = name, .trackIds = {1}}});
  f.checkPlaylists({name});
  f.copy();
  QCOMPARE(filesBelow(f.target), QStringList({"Band/Record/01 One.mp3", fileName}));
  QCOMPARE(QDir(f.base.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"target"});
  QCOMPARE(workingEntries(f.inTarget(fileName)), QStringList{"Band/Record/01 One.mp3"});
}

void TestPlaylistFiles::secondRun_data() {
  QTest::addColumn<QByteArray>("usersFile");  // lies at "Mix.m3u8" before the first run
  QTest::addColumn<bool>("song2MissingAtFirst");
  QTest::addColumn<QStringList>("files");
  QTest::addColumn<QList<int>>("entries");  // per file; -1 for the user's file, which must be unchanged

  QTest::newRow("same songs: the file is left as it is")
      << QByteArray() << false << QStringList{"Mix.m3u8"} << QList<int>{2};
  QTest::newRow("another song since: a numbered file")
      << QByteArray() << true << QStringList{"Mix 1.m3u8", "Mix.m3u8"} << QList<int>{2, 1};
  QTest::newRow("the user's file is kept, ours found again")
      << QByteArray("#EXTM3U\nmine.mp3\n") << false << QStringList{"Mix 1.m3u8", "Mix.m3u8"} << QList<int>{2, -1};
}

void TestPlaylistFiles::secondRun() {
  QFETCH(QByteArray, usersFile);
  QFETCH(bool, song2MissingAtFirst);
  QFETCH(QStringList, files);
  QFETCH(QList<int>, entries);
  PlaylistFixture f({{QStringLiteral("One")}, {QStringLiteral("Two")}}, {{.name = u"Mix", .trackIds = {1, 2}}});
  if (!usersFile.isEmpty()) QVERIFY(writeFile(f.inTarget(QStringLiteral("Mix.m3u8")), usersFile));
  const QByteArray song2 = readFile(f.musicFile(2));
  if (song2MissingAtFirst) QVERIFY(QFile::remove(f.musicFile(2)));
  f.checkPlaylists({QStringLiteral("Mix")});
  f.copy();
  const QString first = f.playlistFiles().join(u'|');

  if (song2MissingAtFirst) QVERIFY(writeFile(f.musicFile(2), song2));
  f.rescan();
  f.checkPlaylists({QStringLiteral("Mix")});
  f.copy();

  QCOMPARE(f.playlistFiles(), files);
  for (qsizetype i = 0; i < files.size(); ++i) {
    const QString path = f.inTarget(files.at(i));
    if (entries.at(i) < 0)
      QCOMPARE(readFile(path), usersFile);
    else
      QCOMPARE(workingEntries(path).size(), entries.at(i));
  }
  // A file the second run would write again is found, not written anew.
  if (!song2MissingAtFirst) {
    QCOMPARE(f.playlistFiles().join(u'|'), first);
    const QString ours = f.inTarget(files.first());
    QVERIFY(f.harness.log->lines().contains(QStringLiteral("Playlist \"Mix\" is already in place as %1").arg(ours)));
  }
}

void TestPlaylistFiles::whichPlaylistsGetAFile_data() {
  QTest::addColumn<bool>("automatic");
  QTest::addColumn<bool>("settingOn");
  QTest::addColumn<QStringList>("checked");
  QTest::addColumn<QStringList>("files");
  QTest::newRow("manual: the checked playlists")
      << false << true << QStringList{"Mix", "Gone"} << QStringList{"Mix.m3u8"};
  QTest::newRow("manual: nothing checked") << false << true << QStringList{} << QStringList{};
  QTest::newRow("automatic: every playlist but the library")
      << true << true << QStringList{} << QStringList{"Mix.m3u8", "Slow.m3u8"};
  QTest::newRow("setting off") << false << false << QStringList{"Mix", "Slow"} << QStringList{};
}

void TestPlaylistFiles::whichPlaylistsGetAFile() {
  QFETCH(bool, automatic);
  QFETCH(bool, settingOn);
  QFETCH(QStringList, checked);
  QFETCH(QStringList, files);
  // "Gone" holds only a song missing on the iPod: it gets no file, whoever asks.
  PlaylistFixture f(
      {{QStringLiteral("One")}, {QStringLiteral("Two")}, {QStringLiteral("Three")}, {QStringLiteral("Four")}},
      {{.name = u"Mix", .trackIds = {1, 2}}, {.name = u"Slow", .trackIds = {3}}, {.name = u"Gone", .trackIds = {4}}});
  QVERIFY(QFile::remove(f.musicFile(4)));
  f.settings.WritePlaylistsAsM3U8 = settingOn;
  f.checkPlaylists(checked);
  f.harness.state.AutoSyncActive = automatic;
  f.copy();
  QCOMPARE(f.playlistFiles(), files);
  const bool goneAsked = settingOn && (automatic || checked.contains(QStringLiteral("Gone")));
  QCOMPARE(f.harness.log->lines().contains(
               QStringLiteral("Playlist \"Gone\" has no copied songs, no playlist file written.")),
           goneAsked);
}

void TestPlaylistFiles::syncWithNothingToCopyListsTheLibrarysFiles() {
  PlaylistFixture f({{QStringLiteral("One")}, {QStringLiteral("Two")}}, {{.name = u"Mix", .trackIds = {2, 1}}});
  f.harness.state.AutoSyncActive = true;
  f.checkPlaylists({});
  f.rig->run.RunCopy();
  const QString playlist = f.inTarget(QStringLiteral("Mix.m3u8"));
  QVERIFY(QFile::remove(playlist));

  // The next synchronisation finds both songs in the library, whose files lie in its music folder,
  // so it copies nothing; the playlist still lists them. A library file elsewhere is no member.
  f.rescan();
  f.harness.state.iPodSongs[0].iTunesLocation = f.inTarget(QStringLiteral("Band/Record/01 One.mp3"));
  f.harness.state.iPodSongs[1].iTunesLocation = f.inTarget(QStringLiteral("Band/Record/02 Two.mp3"));
  f.rig->run.WritePlaylistFilesForSync();
  QCOMPARE(workingEntries(playlist), QStringList({"Band/Record/02 Two.mp3", "Band/Record/01 One.mp3"}));

  // A music folder reached through a link holds the files the library names by their real paths.
  QVERIFY(QFile::remove(playlist));
  const QString realFolder = f.target;
  f.target = f.base.filePath(QStringLiteral("Music"));
  QVERIFY(QFile::link(realFolder, f.target));
  f.rig->run.WritePlaylistFilesForSync();
  QCOMPARE(workingEntries(f.inTarget(QStringLiteral("Mix.m3u8"))),
           QStringList({"Band/Record/02 Two.mp3", "Band/Record/01 One.mp3"}));

  QVERIFY(QFile::remove(playlist));
  QTemporaryDir elsewhere;
  const QString outside = elsewhere.filePath(QStringLiteral("01 One.mp3"));
  QVERIFY(QFile::copy(f.harness.state.iPodSongs[0].iTunesLocation, outside));
  f.harness.state.iPodSongs[0].iTunesLocation = outside;
  f.rig->run.WritePlaylistFilesForSync();
  QCOMPARE(workingEntries(playlist), QStringList({"Band/Record/02 Two.mp3"}));
}

QTEST_GUILESS_MAIN(TestPlaylistFiles)
#include "tst_playlistfiles.moc"
