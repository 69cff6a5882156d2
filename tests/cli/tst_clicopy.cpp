// "songlift-cli copy" run as a user would run it, on a temporary iPod tree with real song files.
// The program runs with its own configuration folder, so its settings and log stay in a temporary
// folder.

#include <signal.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "support/itunesdbbuilder.h"
#include "support/m3u8reader.h"
#include "support/songfiles.h"

namespace {
struct Run {
  int exitCode = -1;
  QString out;
  QString err;
};

// Three songs by "Band" on "Record"; playlist "Two" holds songs 2 and 3.
struct iPodTree {
  iPodTree() {
    ITunesDBBuilder builder;
    addNumberedSongs(builder, 3, 100);
    builder.addPlaylist({.name = u"Two", .trackIds = {2, 3}});
    iPod = std::make_unique<TemporaryiPod>(builder.build());
    for (int i = 1; i <= 3; ++i) writeFile(songFile(i), numberedSongBytes(i, 100));
  }
  QString songFile(int i) const { return iPod->root() + QStringLiteral("/iPod_Control/Music/F00/S%1.mp3").arg(i); }
  std::unique_ptr<TemporaryiPod> iPod;
};
}  // namespace

class TestCliCopy : public QObject {
  Q_OBJECT

 private:
  // folder, when given, is the program's working folder.
  void start(QProcess& p, const QStringList& arguments, const QString& folder = QString());
  Run run(const QStringList& arguments, const QString& folder = QString());
  QTemporaryDir config_;

 private slots:
  void badUsage_data();
  void badUsage();
  void standardOutputIsNoTarget();
  void copiesEverySongOnceOnly();
  void copiesThePlaylistsSongs();
  void theiPodMayBeNamedByItsControlFolder();
  void unknownPlaylist();
  void aMissingSongLeavesTheCopyIncomplete();
  void m3uWritesThePlaylistsForThisRunOnly();
  void interruptedRunEndsCleanly_data();
  void interruptedRunEndsCleanly();
};

void TestCliCopy::start(QProcess& p, const QStringList& arguments, const QString& folder) {
  if (!folder.isEmpty()) p.setWorkingDirectory(folder);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), config_.path());
  env.insert(QStringLiteral("HOME"), config_.path());
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(SONGLIFT_CLI_PATH), arguments);
}

Run TestCliCopy::run(const QStringList& arguments, const QString& folder) {
  QProcess p;
  start(p, arguments, folder);
  Run r;
  if (!p.waitForFinished(120000)) {
    p.kill();
    p.waitForFinished();
    return r;
  }
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

void TestCliCopy::badUsage_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::newRow("no target") << QStringList{"copy", "--all"};
  QTest::newRow("target without folder") << QStringList{"copy", "--to"};
  QTest::newRow("all and a playlist") << QStringList{"copy", "--to", "x", "--all", "--playlist", "p"};
  QTest::newRow("unknown option") << QStringList{"copy", "--to", "x", "--fast"};
}

void TestCliCopy::badUsage() {
  QFETCH(QStringList, arguments);
  const Run r = run(arguments);
  QCOMPARE(r.exitCode, 2);
  QVERIFY(r.err.contains(u"Usage: songlift-cli"));
}

// "-" is standard output, where copies cannot go: refused with the reason and a way to name a folder
// "-", rather than copying into one.
void TestCliCopy::standardOutputIsNoTarget() {
  iPodTree tree;
  QTemporaryDir folder;
  const Run r = run({"copy", "--ipod", tree.iPod->root(), "--to", "-"}, folder.path());
  QCOMPARE(r.exitCode, 2);
  QVERIFY(r.out.isEmpty());
  QVERIFY2(r.err.startsWith(u"copy: --to needs a folder; the copies cannot go to standard output."), qPrintable(r.err));
  QVERIFY(r.err.contains(u"--to ./-"));
  QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());

  const Run named = run({"copy", "--ipod", tree.iPod->root(), "--to", "./-"}, folder.path());
  QCOMPARE(named.exitCode, 0);
  QCOMPARE(filesBelow(folder.filePath(QStringLiteral("-"))).size(), 3);
}

void TestCliCopy::copiesEverySongOnceOnly() {
  iPodTree tree;
  QTemporaryDir target;
  Run r = run({"copy", "--ipod", tree.iPod->root(), "--to", target.path()});
  QCOMPARE(r.exitCode, 0);
  QCOMPARE(filesBelow(target.path()),
           QStringList({"Band/Record/01 Song 1.mp3", "Band/Record/02 Song 2.mp3", "Band/Record/03 Song 3.mp3"}));
  // The output is the results block alone; the log lines and the progress go to standard error,
  // one plain line per song when it is not a terminal.
  QCOMPARE(r.out.trimmed().split(u'\n'),
           QStringList({"Copying results:", "----------------------------------------",
                        "Songs copied:                        3", "Songs with errors:                   0",
                        "----------------------------------------"}));
  QVERIFY2(r.err.contains(u"Song 1 of 3, 0.0 of 0.0 MB: Song 1\n"), qPrintable(r.err));
  QVERIFY(r.err.contains(u"Song 3 of 3"));
  QVERIFY(!r.err.contains(u"\x1b"));
  QVERIFY(r.err.contains(u"Started copying of 3 Songs to folder:"));
  // Nobody can answer the import question: it is printed and declined.
  QVERIFY(r.err.contains(u"Library Import: Would you like to import the copied songs and playlists into your music"));
  QVERIFY(r.err.contains(u"Import into the music library skipped."));

  // A second run finds every copy in place and makes no new file.
  r = run({"copy", "--ipod", tree.iPod->root(), "--to", target.path(), "--all"});
  QCOMPARE(r.exitCode, 0);
  QCOMPARE(filesBelow(target.path()).size(), 3);
  QVERIFY(r.out.contains(u"Songs copied:                        3"));
}

void TestCliCopy::copiesThePlaylistsSongs() {
  iPodTree tree;
  QTemporaryDir target;
  const Run r = run({"copy", "--ipod", tree.iPod->root(), "--to", target.path(), "--playlist", "Two"});
  QCOMPARE(r.exitCode, 0);
  QCOMPARE(filesBelow(target.path()), QStringList({"Band/Record/02 Song 2.mp3", "Band/Record/03 Song 3.mp3"}));
}

void TestCliCopy::theiPodMayBeNamedByItsControlFolder() {
  // As the window's "Open iPod folder…" takes it: the iPod_Control folder stands for its iPod.
  iPodTree tree;
  QTemporaryDir target;
  const Run r =
      run({"copy", "--ipod", tree.iPod->root() + "/iPod_Control", "--to", target.path(), "--playlist", "Two"});
  QCOMPARE(r.exitCode, 0);
  QCOMPARE(filesBelow(target.path()), QStringList({"Band/Record/02 Song 2.mp3", "Band/Record/03 Song 3.mp3"}));
}

void TestCliCopy::unknownPlaylist() {
  iPodTree tree;
  QTemporaryDir target;
  const Run r = run({"copy", "--ipod", tree.iPod->root(), "--to", target.path(), "--playlist", "Three"});
  QCOMPARE(r.exitCode, 2);
  QVERIFY(r.err.contains(u"no playlist named \"Three\""));
  QVERIFY(filesBelow(target.path()).isEmpty());
}

void TestCliCopy::aMissingSongLeavesTheCopyIncomplete() {
  iPodTree tree;
  QVERIFY(QFile::remove(tree.songFile(2)));
  QTemporaryDir target;
  const Run r = run({"copy", "--ipod", tree.iPod->root(), "--to", target.path()});
  QCOMPARE(r.exitCode, 1);
  QVERIFY(r.err.contains(
      u"Title: Song 2,  Artist: Band,  Album: Record, File: S2.mp3\n--> Song does not exist as file on iPod."));
  QVERIFY(r.out.contains(u"Songs with errors:                   1"));
  QCOMPARE(filesBelow(target.path()).size(), 2);
}

void TestCliCopy::m3uWritesThePlaylistsForThisRunOnly() {
  iPodTree tree;
  QTemporaryDir target;
  const QString playlist = target.filePath(QStringLiteral("Two.m3u8"));
  const auto playlistFiles = [&] { return filesBelow(target.path()).filter(QStringLiteral(".m3u8")); };
  Run r = run({"copy", "--ipod", tree.iPod->root(), "--to", target.path(), "--playlist", "Two", "--m3u"});
  QCOMPARE(r.exitCode, 0);
  QCOMPARE(filesBelow(target.path()),
           QStringList({"Band/Record/02 Song 2.mp3", "Band/Record/03 Song 3.mp3", "Two.m3u8"}));
  const M3u8Reading reading = readM3u8(readFile(playlist));
  QVERIFY2(reading.ok(), qPrintable(reading.problem));
  QCOMPARE(resolvedPaths(reading, playlist),
           QStringList({target.filePath(QStringLiteral("Band/Record/02 Song 2.mp3")),
                        target.filePath(QStringLiteral("Band/Record/03 Song 3.mp3"))}));
  QCOMPARE(reading.entries.first().text, QStringLiteral("Band - Song 2"));
  QVERIFY2(r.err.contains(QStringLiteral("Playlist \"Two\" written to ") + playlist), qPrintable(r.err));

  // Without --m3u the settings decide, and the option did not change them.
  r = run({"copy", "--ipod", tree.iPod->root(), "--to", target.path(), "--all"});
  QCOMPARE(r.exitCode, 0);
  QCOMPARE(playlistFiles(), QStringList{"Two.m3u8"});
  const QByteArray settings = readFile(config_.filePath(QStringLiteral("Songlift4/songlift4.ini")));
  QVERIFY(settings.contains("WritePlaylistsAsM3U8=0"));

  // With --all every playlist but the library gets a file; the one already written is found.
  const QByteArray before = readFile(playlist);
  r = run({"copy", "--ipod", tree.iPod->root(), "--to", target.path(), "--all", "--m3u"});
  QCOMPARE(r.exitCode, 0);
  QCOMPARE(playlistFiles(), QStringList{"Two.m3u8"});
  QCOMPARE(readFile(playlist), before);
  QVERIFY(r.err.contains(QStringLiteral("Playlist \"Two\" is already in place as ") + playlist));
}

void TestCliCopy::interruptedRunEndsCleanly_data() {
  QTest::addColumn<int>("signal");
  QTest::addColumn<int>("exitCode");  // -1: killed
  QTest::newRow("Ctrl+C") << int(SIGINT) << 130;
  QTest::newRow("SIGTERM") << int(SIGTERM) << 143;
  QTest::newRow("kill -9") << int(SIGKILL) << -1;
}

void TestCliCopy::interruptedRunEndsCleanly() {
  QFETCH(int, signal);
  QFETCH(int, exitCode);
  // Enough songs that the run is still copying when the signal comes.
  constexpr int kSongs = 300;
  constexpr qint32 kBytes = 64 * 1024;
  ITunesDBBuilder builder;
  addNumberedSongs(builder, kSongs, kBytes);
  TemporaryiPod iPod(builder.build());
  const auto songFile = [&](int i) { return iPod.root() + QStringLiteral("/iPod_Control/Music/F00/S%1.mp3").arg(i); };
  for (int i = 1; i <= kSongs; ++i) QVERIFY(writeFile(songFile(i), numberedSongBytes(i, kBytes)));
  QTemporaryDir target;

  QProcess p;
  start(p, {"copy", "--ipod", iPod.root(), "--to", target.path()});
  p.setReadChannel(QProcess::StandardError);
  QString err;
  while (!err.contains(u"Song 3 of ") && p.waitForReadyRead(60000)) err += QString::fromUtf8(p.readAllStandardError());
  QVERIFY2(err.contains(u"Song 3 of "), qPrintable(err));
  ::kill(pid_t(p.processId()), signal);
  QVERIFY(p.waitForFinished(60000));
  if (exitCode < 0) {
    QCOMPARE(p.exitStatus(), QProcess::CrashExit);
  } else {
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), exitCode);
    // The run ended as a cancelled run does: its results block is the output.
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(out.contains(u"Copying results:") && out.contains(u"Songs copied:"), qPrintable(out));
    err += QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.contains(u"Copy process cancelled by User."), qPrintable(err));
    QVERIFY(!err.contains(u"Would you like to import"));
  }
  // Only whole songs under their names, nothing hidden.
  const QStringList copied = filesBelow(target.path());
  QVERIFY(copied.size() < kSongs);
  for (const QString& name : copied) {
    QVERIFY2(name.startsWith(u"Band/Record/"), qPrintable(name));
    const int i = name.section(u' ', -1).chopped(4).toInt();
    QCOMPARE(readFile(target.filePath(name)), numberedSongBytes(i, kBytes));
  }

  // The next run brings over the rest, every song once.
  const Run again = run({"copy", "--ipod", iPod.root(), "--to", target.path()});
  QCOMPARE(again.exitCode, 0);
  QCOMPARE(filesBelow(target.path()).size(), kSongs);
}

QTEST_GUILESS_MAIN(TestCliCopy)
#include "tst_clicopy.moc"
