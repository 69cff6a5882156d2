// songlift-cli run as a user would run it: the dump command on real databases, on an iPod folder
// and on standard input, its exit codes, its help and the habits of a command-line program (each
// command's --help, short options, a reader that goes away). The program runs with its own
// configuration folder, so its log lands in a temporary folder.

#include <csignal>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "support/besidefilesbuilder.h"
#include "support/itunesdbbuilder.h"

namespace {
struct Run {
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
  QList<QJsonObject> lines;  // stdout of a dump parsed as JSON Lines

  QList<QJsonObject> ofType(const QString& type) const {
    QList<QJsonObject> found;
    for (const QJsonObject& o : lines)
      if (o.value(QStringLiteral("type")).toString() == type) found << o;
    return found;
  }
};
}  // namespace

class TestCli : public QObject {
  Q_OBJECT

 private:
  Run run(const QStringList& arguments, const QString& locale = QStringLiteral("C.UTF-8"),
          const QByteArray& input = QByteArray(), const QString& folder = QString());
  // Any program; its standard output parsed as JSON Lines when jsonLines is set. input goes to its
  // standard input, which is closed after it; folder, when given, is its working folder.
  Run runProgram(const QString& program, const QStringList& arguments, bool jsonLines,
                 const QString& locale = QStringLiteral("C.UTF-8"), const QByteArray& input = QByteArray(),
                 const QString& folder = QString());
  QProcessEnvironment environment(const QString& locale = QStringLiteral("C.UTF-8")) const;
  QTemporaryDir config_;

 private slots:
  void initTestCase();
  void help_data();
  void help();
  void commandHelp_data();
  void commandHelp();
  void version_data();
  void version();
  void badUsage_data();
  void badUsage();
  void dumpsRealDatabases_data();
  void dumpsRealDatabases();
  void dumpedSongFields();
  void dumpsAniPodFolder();
  void dumpsACompressedDatabaseLikeItsPlainTwin();
  void dumpBytesOfARealDatabase();
  void dumpEscapesTexts();
  void dumpUsesTheUsersLocale();
  void dumpShowsWhatTheiPodRecordedSinceItsSync();
  void dumpAgreesWithLibgpod_data();
  void dumpAgreesWithLibgpod();
  void failedLoads_data();
  void failedLoads();
  void dumpsStandardInput();
  void failedLoadsFromStandardInput_data();
  void failedLoadsFromStandardInput();
  void dumpCreatesNoLogButAddsToOne();
  void aReaderThatGoesAwayEndsTheDumpQuietly();
  void outputThatCannotBeWrittenIsAFailure_data();
  void outputThatCannotBeWrittenIsAFailure();
};

// A program started from a shell has the default action for SIGPIPE, which kills it at a write to a
// pipe without reader; this test program must not hand a different one down to the command line.
void TestCli::initTestCase() { std::signal(SIGPIPE, SIG_DFL); }

QProcessEnvironment TestCli::environment(const QString& locale) const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), config_.path());
  env.insert(QStringLiteral("HOME"), config_.path());
  env.insert(QStringLiteral("LC_ALL"), locale);
  env.insert(QStringLiteral("LANG"), locale);
  return env;
}

Run TestCli::run(const QStringList& arguments, const QString& locale, const QByteArray& input, const QString& folder) {
  // A dump's output is JSON Lines; its help is text.
  const bool jsonLines = arguments.value(0) == QLatin1String("dump") && !arguments.contains(QStringLiteral("--help")) &&
                         !arguments.contains(QStringLiteral("-h"));
  return runProgram(QStringLiteral(SONGLIFT_CLI_PATH), arguments, jsonLines, locale, input, folder);
}

Run TestCli::runProgram(const QString& program, const QStringList& arguments, bool jsonLines, const QString& locale,
                        const QByteArray& input, const QString& folder) {
  QProcess p;
  p.setProcessEnvironment(environment(locale));
  if (!folder.isEmpty()) p.setWorkingDirectory(folder);
  p.start(program, arguments);
  p.write(input);
  p.closeWriteChannel();
  Run r;
  if (!p.waitForFinished(120000)) {
    p.kill();
    p.waitForFinished();
    return r;
  }
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = p.readAllStandardOutput();
  r.err = p.readAllStandardError();
  if (!jsonLines) return r;
  for (const QByteArray& line : r.out.split('\n')) {
    if (line.isEmpty()) continue;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
      QTest::qFail(qPrintable(QStringLiteral("not a JSON object: ") + QString::fromUtf8(line.left(200))), __FILE__,
                   __LINE__);
      continue;
    }
    r.lines << doc.object();
  }
  return r;
}

void TestCli::help_data() {
  QTest::addColumn<QString>("option");
  QTest::newRow("long") << "--help";
  QTest::newRow("short") << "-h";
}

void TestCli::help() {
  QFETCH(QString, option);
  const Run r = run({option});
  QCOMPARE(r.exitCode, 0);
  QVERIFY(r.out.startsWith("Usage: songlift-cli COMMAND"));
  for (const char* command : {"\n  dump PATH ", "\n  copy [--ipod ROOT] --to FOLDER", "\n  sync [--ipod ROOT]"})
    QVERIFY2(r.out.contains(command), command);
  QVERIFY(r.out.contains("\nExit status:\n  0 "));
  QVERIFY(r.err.isEmpty());
  // No line is wider than a terminal.
  for (const QByteArray& line : r.out.split('\n')) QVERIFY2(line.size() < 80, line.constData());
}

// "COMMAND --help" (or -h) anywhere among the command's arguments prints that command's usage on
// standard output, except where it is the value of an option.
void TestCli::commandHelp_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("usage");  // empty: not a request for help
  QTest::newRow("dump --help") << QStringList{"dump", "--help"} << "dump PATH";
  QTest::newRow("dump -h") << QStringList{"dump", "-h"} << "dump PATH";
  QTest::newRow("copy --help") << QStringList{"copy", "--help"} << "copy [--ipod ROOT]";
  QTest::newRow("copy options then -h") << QStringList{"copy", "--to", "x", "--m3u", "-h"} << "copy [--ipod ROOT]";
  QTest::newRow("sync --help") << QStringList{"sync", "--help"} << "sync [--ipod ROOT]";
  QTest::newRow("sync -h after its root") << QStringList{"sync", "--ipod", "/nowhere", "-h"} << "sync [--ipod ROOT]";
  QTest::newRow("a playlist named --help") << QStringList{"copy", "--playlist", "--help"} << "";
}

void TestCli::commandHelp() {
  QFETCH(QStringList, arguments);
  QFETCH(QString, usage);
  const Run r = run(arguments);
  if (usage.isEmpty()) {
    // Taken as the playlist's name: the command then lacks its --to.
    QCOMPARE(r.exitCode, 2);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains("--to FOLDER is required"), r.err.constData());
    return;
  }
  QCOMPARE(r.exitCode, 0);
  QVERIFY(r.err.isEmpty());
  QVERIFY2(r.out.startsWith(("Usage: songlift-cli " + usage).toUtf8()), r.out.constData());
  // The command's own usage, not the program's: no other command is described.
  for (const char* other : {"dump", "copy", "sync"})
    if (other != arguments.first()) QVERIFY2(!r.out.contains(QByteArray("songlift-cli ") + other), other);
  // Help asks for nothing and writes nothing: not even the settings folder.
  QVERIFY(!QFileInfo::exists(config_.filePath(QStringLiteral("Songlift4"))));
}

void TestCli::version_data() {
  QTest::addColumn<QString>("option");
  QTest::newRow("long") << "--version";
  QTest::newRow("short") << "-V";
}

void TestCli::version() {
  QFETCH(QString, option);
  const Run r = run({option});
  QCOMPARE(r.exitCode, 0);
  QVERIFY2(
      QRegularExpression(QStringLiteral("^Songlift \\d+(\\.\\d+)*\\n$")).match(QString::fromUtf8(r.out)).hasMatch(),
      r.out.constData());
}

void TestCli::badUsage_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::newRow("nothing") << QStringList{};
  QTest::newRow("unknown command") << QStringList{"list", "x"};
  QTest::newRow("dump without a path") << QStringList{"dump"};
  QTest::newRow("dump with two paths") << QStringList{"dump", "a", "b"};
  QTest::newRow("unknown option") << QStringList{"--frobnicate"};
  QTest::newRow("help with a command after it") << QStringList{"--help", "dump"};
  QTest::newRow("a short option of no meaning") << QStringList{"-x"};
}

void TestCli::badUsage() {
  QFETCH(QStringList, arguments);
  const Run r = run(arguments);
  QCOMPARE(r.exitCode, 2);
  QVERIFY(r.out.isEmpty());
  QVERIFY(r.err.startsWith("Usage: songlift-cli"));
}

void TestCli::dumpsRealDatabases_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<int>("songs");
  QTest::addColumn<int>("playlists");
  QTest::newRow("small") << "small-2-tracks.itunesdb" << 2 << 1;
  QTest::newRow("shuffle") << "shuffle-123-tracks.itunesdb" << 123 << 1;
  QTest::newRow("classic") << "classic-1172-tracks.itunesdb" << 1172 << 4;
  QTest::newRow("old") << "old-5375-tracks.itunesdb" << 5375 << 1;
}

void TestCli::dumpsRealDatabases() {
  QFETCH(QString, file);
  QFETCH(int, songs);
  QFETCH(int, playlists);
  const Run r = run({QStringLiteral("dump"), fixturePath(QStringLiteral("itunesdb/") + file)});
  QCOMPARE(r.exitCode, 0);
  QVERIFY(r.err.isEmpty());
  QCOMPARE(r.ofType(QStringLiteral("song")).size(), songs);
  QCOMPARE(r.ofType(QStringLiteral("playlist")).size(), playlists);
  // Songs first in table order, then playlists, then one result line.
  QCOMPARE(r.lines.size(), songs + playlists + 1);
  for (int i = 0; i < songs; ++i) QCOMPARE(r.lines[i].value(QStringLiteral("index")).toInt(), i);
  const QJsonObject result = r.lines.last();
  QCOMPARE(result.value(QStringLiteral("type")).toString(), QStringLiteral("result"));
  QCOMPARE(result.value(QStringLiteral("ok")).toBool(), true);
  QCOMPARE(result.value(QStringLiteral("message")).toString(), QString());
  const QJsonObject library = r.ofType(QStringLiteral("playlist")).first();
  QCOMPARE(library.value(QStringLiteral("IsMaster")).toBool(), true);
  QCOMPARE(library.value(QStringLiteral("members")).toArray().size(), 0);
}

void TestCli::dumpedSongFields() {
  const QString path = fixturePath(QStringLiteral("itunesdb/classic-1172-tracks.itunesdb"));
  const Run r = run({QStringLiteral("dump"), path});
  QCOMPARE(r.exitCode, 0);
  const QList<QJsonObject> songs = r.ofType(QStringLiteral("song"));
  QCOMPARE(songs.size(), 1172);
  const QJsonObject s = songs[825];
  QCOMPARE(s.value(QStringLiteral("TrackID")).toInt(), 2511);
  QCOMPARE(s.value(QStringLiteral("Title")).toString(), QStringLiteral("Rocket Man"));
  QCOMPARE(s.value(QStringLiteral("Artist")).toString(), QStringLiteral("Elton John"));
  QCOMPARE(s.value(QStringLiteral("Album")).toString(), QStringLiteral("Here & There"));
  QCOMPARE(s.value(QStringLiteral("Size")).toInteger(), 4569337);
  QCOMPARE(s.value(QStringLiteral("SizeMB")).toString(), QStringLiteral("4.36"));
  QCOMPARE(s.value(QStringLiteral("Length")).toString(), QStringLiteral("4:42"));
  QCOMPARE(s.value(QStringLiteral("PlayCount")).toInt(), 1);
  QCOMPARE(s.value(QStringLiteral("CDNr")).toString(), QStringLiteral("2"));
  QCOMPARE(s.value(QStringLiteral("FileName")).toString(), QStringLiteral("HALJ.mp3"));
  // A database outside an iPod tree resolves song files below its own folder.
  QCOMPARE(s.value(QStringLiteral("iPodFile")).toString(),
           QFileInfo(path).absolutePath() + QStringLiteral("/iPod_Control/Music/F42/HALJ.mp3"));
  const QJsonObject title = songs[0];
  QCOMPARE(title.value(QStringLiteral("Title")).toString(), QStringLiteral("Aria"));
  const QList<QJsonObject> playlists = r.ofType(QStringLiteral("playlist"));
  QCOMPARE(playlists[2].value(QStringLiteral("Name")).toString(), QStringLiteral("On-The-Go 1"));
  QCOMPARE(playlists[2].value(QStringLiteral("members")).toArray(), QJsonArray({825}));
  QCOMPARE(playlists[1].value(QStringLiteral("members")).toArray().size(), 215);
  QCOMPARE(playlists[1].value(QStringLiteral("members")).toArray().first().toInt(), 31);

  const Run small = run({QStringLiteral("dump"), fixturePath(QStringLiteral("itunesdb/small-2-tracks.itunesdb"))});
  QCOMPARE(small.ofType(QStringLiteral("song")).first().value(QStringLiteral("Title")).toString(),
           QStringLiteral("終わりへ向かう始まりの歌"));
}

void TestCli::dumpsAniPodFolder() {
  ITunesDBBuilder b;
  b.addTrack({.id = 5, .title = u"Quote \" and \\ backslash", .location = u":iPod_Control:Music:F00:A.mp3"});
  b.addTrack({.id = 7, .title = u"Tab\there", .location = u":iPod_Control:Music:..:..:outside.mp3"});
  b.addPlaylist({.name = u"Mix", .trackIds = {7, 5, 7}});
  const TemporaryiPod iPod(b.build());
  QVERIFY(iPod.isValid());
  for (const QString& path : {iPod.root(), iPod.databasePath()}) {
    const Run r = run({QStringLiteral("dump"), path});
    QCOMPARE(r.exitCode, 0);
    const QList<QJsonObject> songs = r.ofType(QStringLiteral("song"));
    QCOMPARE(songs.size(), 2);
    QCOMPARE(songs[0].value(QStringLiteral("Title")).toString(), QStringLiteral("Quote \" and \\ backslash"));
    QCOMPARE(songs[0].value(QStringLiteral("iPodFile")).toString(),
             QFileInfo(iPod.root()).absoluteFilePath() + QStringLiteral("/iPod_Control/Music/F00/A.mp3"));
    QCOMPARE(songs[1].value(QStringLiteral("Title")).toString(), QStringLiteral("Tab\there"));
    QCOMPARE(songs[1].value(QStringLiteral("iPodFile")).toString(), QString());
    const QList<QJsonObject> playlists = r.ofType(QStringLiteral("playlist"));
    QCOMPARE(playlists.size(), 2);
    QCOMPARE(playlists[1].value(QStringLiteral("Name")).toString(), QStringLiteral("Mix"));
    QCOMPARE(playlists[1].value(QStringLiteral("IsMaster")).toBool(), false);
    QCOMPARE(playlists[1].value(QStringLiteral("members")).toArray(), QJsonArray({1, 0, 1}));
  }
}

void TestCli::dumpsACompressedDatabaseLikeItsPlainTwin() {
  const QByteArray plain = fixtureBytes(QStringLiteral("itunesdb/classic-1172-tracks.itunesdb"));
  const TemporaryiPod iPod(plain);
  QVERIFY(iPod.isValid());
  const Run before = run({QStringLiteral("dump"), iPod.root()});
  QCOMPARE(before.exitCode, 0);
  QCOMPARE(before.ofType(QStringLiteral("song")).size(), 1172);
  QVERIFY(iPod.writeCompressedDatabase(compressedDatabase(plain)));
  // The iPod's folder chooses iTunesCDB beside the now empty iTunesDB; the file is read as it is named.
  for (const QString& path : {iPod.root(), iPod.compressedDatabasePath()}) {
    const Run r = run({QStringLiteral("dump"), path});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.err.isEmpty());
    QCOMPARE(r.out, before.out);
  }
}

void TestCli::dumpBytesOfARealDatabase() {
  // The exact output, byte for byte: scripts compare dumps of one database across versions.
  const QString path = fixturePath(QStringLiteral("itunesdb/small-2-tracks.itunesdb"));
  const QString folder = QFileInfo(path).absolutePath();
  const Run r = run({QStringLiteral("dump"), path});
  QCOMPARE(r.exitCode, 0);
  const QString expected = QStringLiteral(
      R"({"type":"song","index":0,"TrackID":186,"Title":"終わりへ向かう始まりの歌","Artist":"supercell",)"
      R"("Album":"Today Is A Beautiful Day","Genre":" ","Comment":" ","Composer":"","FileName":"IQZL.m4a",)"
      R"("iPodFile":"%1/iPod_Control/Music/F01/IQZL.m4a","Size":2865926,"SizeMB":"2.73","Length":"2:09",)"
      R"("TrackNr":"1","CDNr":"0","Year":"0","Bitrate":"176","PlayCount":0,"Rating":0,"LastPlayed":""})"
      "\n"
      R"({"type":"song","index":1,"TrackID":203,"Title":"君の知らない物語","Artist":"supercell",)"
      R"("Album":"Today Is A Beautiful Day","Genre":" ","Comment":" ","Composer":"","FileName":"RSEG.m4a",)"
      R"("iPodFile":"%1/iPod_Control/Music/F01/RSEG.m4a","Size":9601059,"SizeMB":"9.16","Length":"5:39",)"
      R"("TrackNr":"2","CDNr":"0","Year":"0","Bitrate":"224","PlayCount":0,"Rating":0,"LastPlayed":""})"
      "\n"
      R"({"type":"playlist","index":0,"Name":"","IsMaster":true,"members":[]})"
      "\n"
      R"({"type":"result","ok":true,"message":""})"
      "\n");
  QCOMPARE(r.out, expected.arg(folder).toUtf8());
}

void TestCli::dumpEscapesTexts() {
  // Quotes, backslashes and control characters are escaped; characters beyond the first plane
  // (a surrogate pair) are written as UTF-8; a surrogate without its partner is escaped, so the
  // output stays valid UTF-8.
  ITunesDBBuilder b;
  b.addTrack({.id = 1,
              .title = u"a\"b\\c\nd\re\tf\x01g\x1fh\x7fi",
              .artist = u"é€\U0001D11E",
              .album = QString(QChar(0xD800)) + QStringLiteral("x") + QChar(0xDC00),
              .genre = QString(QChar(0xD83D)) + QChar(0xD83D) + QChar(0xDE00) + QChar(0xDE00),
              .location = u":iPod_Control:Music:F00:A.mp3"});
  b.addPlaylist({.name = u"Tab\tlist", .trackIds = {1, 1}});
  const TemporaryiPod iPod(b.build());
  const Run r = run({QStringLiteral("dump"), iPod.databasePath()});
  QCOMPARE(r.exitCode, 0);
  const QList<QByteArray> lines = r.out.split('\n');
  QCOMPARE(lines.size(), 5);  // song, library, playlist, result and the empty rest after the last line
  QVERIFY2(lines[0].startsWith("{\"type\":\"song\",\"index\":0,\"TrackID\":1,"
                               "\"Title\":\"a\\\"b\\\\c\\nd\\re\\tf\\u0001g\\u001fh\x7fi\","
                               "\"Artist\":\"\xc3\xa9\xe2\x82\xac\xf0\x9d\x84\x9e\","
                               "\"Album\":\"\\ud800x\\udc00\","
                               "\"Genre\":\"\\ud83d\xf0\x9f\x98\x80\\ude00\","),
           lines[0].constData());
  QCOMPARE(lines[2],
           QByteArray(R"({"type":"playlist","index":1,"Name":"Tab\tlist","IsMaster":false,"members":[0,0]})"));
}

void TestCli::dumpUsesTheUsersLocale() {
  ITunesDBBuilder b;
  b.addTrack({.id = 5, .title = u"Song", .sizeBytes = 8493465, .lastPlayed = 3300000000u});
  const TemporaryiPod iPod(b.build());
  const Run r = run({QStringLiteral("dump"), iPod.root()}, QStringLiteral("de_DE.UTF-8"));
  QCOMPARE(r.exitCode, 0);
  const QJsonObject s = r.ofType(QStringLiteral("song")).first();
  QCOMPARE(s.value(QStringLiteral("SizeMB")).toString(), QStringLiteral("8,10"));
  QCOMPARE(s.value(QStringLiteral("LastPlayed")).toString(), QStringLiteral("27.07.2008 10:40:00"));
}

void TestCli::dumpShowsWhatTheiPodRecordedSinceItsSync() {
  ITunesDBBuilder b;
  b.addTrack({.id = 5, .title = u"Played", .rating = 40, .playCount = 2, .lastPlayed = 3300000000u});
  b.addTrack({.id = 7, .title = u"Rated"});
  b.addPlaylist({.name = u"On-The-Go 4", .trackIds = {7}});
  const TemporaryiPod iPod(b.build());
  QVERIFY(iPod.writeBesideFile(
      QStringLiteral("Play Counts"),
      playCountsBytes({.entries = {{.plays = 3, .lastPlayed = 3356000000u, .rating = 40}, {.rating = 100}}})));
  QVERIFY(iPod.writeBesideFile(QStringLiteral("OTGPlaylistInfo"), onTheGoBytes({.positions = {1, 0}})));
  // The root and the database file in it read the same files beside the database.
  for (const QString& path : {iPod.root(), iPod.databasePath()}) {
    const Run r = run({QStringLiteral("dump"), path});
    QCOMPARE(r.exitCode, 0);
    const QList<QJsonObject> songs = r.ofType(QStringLiteral("song"));
    QCOMPARE(songs[0].value(QStringLiteral("PlayCount")).toInt(), 5);
    QCOMPARE(songs[0].value(QStringLiteral("Rating")).toInt(), 40);
    QVERIFY(songs[0].value(QStringLiteral("LastPlayed")).toString().contains(QStringLiteral("2010")));
    QCOMPARE(songs[1].value(QStringLiteral("PlayCount")).toInt(), 0);
    QCOMPARE(songs[1].value(QStringLiteral("Rating")).toInt(), 100);
    const QList<QJsonObject> playlists = r.ofType(QStringLiteral("playlist"));
    QCOMPARE(playlists.size(), 3);
    QCOMPARE(playlists[2].value(QStringLiteral("Name")).toString(), QStringLiteral("On-The-Go 5"));
    QCOMPARE(playlists[2].value(QStringLiteral("IsMaster")).toBool(), false);
    QCOMPARE(playlists[2].value(QStringLiteral("members")).toArray(), QJsonArray({1, 0}));
  }
}

void TestCli::dumpAgreesWithLibgpod_data() {
  QTest::addColumn<QString>("kind");
  QTest::newRow("Play Counts") << QStringLiteral("Play Counts");
  QTest::newRow("Play Counts, byte-swapped") << QStringLiteral("swapped");
}

// An iPod tree written by the open iPod database library (libgpod), with the files an iPod writes
// beside its database: the dump must read every song's play count, rating and last-played presence,
// and the On-The-Go playlists' members, as libgpod reads them.
void TestCli::dumpAgreesWithLibgpod() {
#if !defined(LIBGPOD_DUMP_PATH) || !defined(LIBGPOD_WRITEIPOD_PATH)
  QSKIP("libgpod is not installed: its peer programs are not built");
#else
  QFETCH(QString, kind);
  constexpr int kSongs = 40;
  QTemporaryDir root;
  QVERIFY(root.isValid());
  const Run written = runProgram(QStringLiteral(LIBGPOD_WRITEIPOD_PATH), {root.path(), QString::number(kSongs)}, false);
  QCOMPARE(written.exitCode, 0);
  const QString folder = root.path() + QStringLiteral("/iPod_Control/iTunes/");
  const auto write = [&folder](const QString& name, const QByteArray& bytes) {
    QFile file(folder + name);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
  };
  // Entries for the first 30 songs only; the rest keep the database's values. (The libgpod of this
  // system does not apply PlayCounts.plist, so that file is held to its own tests only.)
  QList<PlayCountsEntry> entries;
  for (quint32 i = 0; i < 30; ++i)
    entries.append({.plays = i % 4, .lastPlayed = i % 2 ? 3600000000u + 60 * i : 0, .rating = ((i + 2) % 6) * 20});
  const BesideByteOrder order = kind == QLatin1String("swapped") ? BesideByteOrder::Swapped : BesideByteOrder::Little;
  QVERIFY(write(QStringLiteral("Play Counts"), playCountsBytes({.entries = entries, .order = order})));
  QVERIFY(write(QStringLiteral("OTGPlaylistInfo"), onTheGoBytes({.positions = {3, 1, kSongs - 1, 3}})));
  QVERIFY(write(QStringLiteral("OTGPlaylistInfo_1"), onTheGoBytes({.positions = {0, 5}})));

  const Run ours = run({QStringLiteral("dump"), root.path()});
  const Run peer = runProgram(QStringLiteral(LIBGPOD_DUMP_PATH), {folder + QStringLiteral("iTunesDB")}, true);
  QCOMPARE(ours.exitCode, 0);
  QCOMPARE(peer.exitCode, 0);
  const QList<QJsonObject> songs = ours.ofType(QStringLiteral("song"));
  const QList<QJsonObject> peerSongs = peer.ofType(QStringLiteral("song"));
  QCOMPARE(songs.size(), kSongs);
  QCOMPARE(peerSongs.size(), kSongs);
  int changed = 0;
  for (int i = 0; i < kSongs; ++i) {
    const QString at = QStringLiteral("song %1").arg(i);
    QVERIFY2(songs[i].value(QStringLiteral("Title")) == peerSongs[i].value(QStringLiteral("Title")), qPrintable(at));
    for (const QString& field : {QStringLiteral("PlayCount"), QStringLiteral("Rating")})
      QVERIFY2(songs[i].value(field).toInt() == peerSongs[i].value(field).toInt(), qPrintable(at + u' ' + field));
    QVERIFY2(songs[i].value(QStringLiteral("LastPlayed")).toString().isEmpty() ==
                 peerSongs[i].value(QStringLiteral("LastPlayed")).toString().isEmpty(),
             qPrintable(at));
    // Written: play count i % 5, rating (i % 6) * 20.
    if (songs[i].value(QStringLiteral("PlayCount")).toInt() != i % 5 ||
        songs[i].value(QStringLiteral("Rating")).toInt() != (i % 6) * 20)
      ++changed;
  }
  QVERIFY(changed >= 20);
  // libgpod names On-The-Go playlists its own way; both put them after the database's own.
  const QList<QJsonObject> playlists = ours.ofType(QStringLiteral("playlist"));
  const QList<QJsonObject> peerPlaylists = peer.ofType(QStringLiteral("playlist"));
  QCOMPARE(playlists.size(), 4);
  QCOMPARE(peerPlaylists.size(), 4);
  QCOMPARE(playlists[1].value(QStringLiteral("members")), peerPlaylists[1].value(QStringLiteral("members")));
  for (int k = 2; k < 4; ++k) {
    QCOMPARE(playlists[k].value(QStringLiteral("Name")).toString(), QStringLiteral("On-The-Go %1").arg(k - 1));
    QCOMPARE(playlists[k].value(QStringLiteral("members")), peerPlaylists[k].value(QStringLiteral("members")));
  }
  QCOMPARE(playlists[2].value(QStringLiteral("members")).toArray(), QJsonArray({3, 1, kSongs - 1, 3}));
#endif
}

void TestCli::failedLoads_data() {
  QTest::addColumn<QByteArray>("database");  // empty: no database file at all
  QTest::addColumn<QString>("message");
  QTest::newRow("no database") << QByteArray() << "  No music library found.";
  QTest::newRow("no mhbd") << QByteArray(64, 'x') << "iPod database is corrupt.";
  ITunesDBBuilder b;
  b.addTrack({.id = 1});
  b.setDataSetOrder({2, 1});
  QTest::newRow("playlists before tracks") << b.build() << "Error while loading iPod database.";
}

void TestCli::failedLoads() {
  QFETCH(QByteArray, database);
  QFETCH(QString, message);
  const TemporaryiPod iPod = database.isEmpty() ? TemporaryiPod() : TemporaryiPod(database);
  const Run r = run({QStringLiteral("dump"), iPod.root()});
  QCOMPARE(r.exitCode, 3);
  // Nothing but the result on standard output; the message box goes to standard error.
  QCOMPARE(r.lines.size(), 1);
  QCOMPARE(r.lines[0].value(QStringLiteral("type")).toString(), QStringLiteral("result"));
  QCOMPARE(r.lines[0].value(QStringLiteral("ok")).toBool(), false);
  QCOMPARE(r.lines[0].value(QStringLiteral("message")).toString(), message);
  QCOMPARE(QString::fromUtf8(r.err), QStringLiteral("Error: ") + message.trimmed() + QLatin1Char('\n'));
}

// "dump -" reads the database from standard input and resolves song files below the working folder,
// as for a loose database file there; the output is otherwise the file's own.
void TestCli::dumpsStandardInput() {
  const QString path = fixturePath(QStringLiteral("itunesdb/classic-1172-tracks.itunesdb"));
  const QByteArray database = fixtureBytes(QStringLiteral("itunesdb/classic-1172-tracks.itunesdb"));
  const Run fromFile = run({QStringLiteral("dump"), path});
  QCOMPARE(fromFile.exitCode, 0);
  QTemporaryDir folder;
  const Run fromInput =
      run({QStringLiteral("dump"), QStringLiteral("-")}, QStringLiteral("C.UTF-8"), database, folder.path());
  QCOMPARE(fromInput.exitCode, 0);
  QVERIFY(fromInput.err.isEmpty());
  QCOMPARE(fromInput.lines.size(), fromFile.lines.size());
  const QString fileRoot = QFileInfo(path).absolutePath();
  const QString inputRoot = QFileInfo(folder.path()).canonicalFilePath();
  for (qsizetype i = 0; i < fromFile.lines.size(); ++i) {
    QJsonObject expected = fromFile.lines[i];
    const QString songFile = expected.value(QStringLiteral("iPodFile")).toString();
    if (!songFile.isEmpty()) expected[QStringLiteral("iPodFile")] = inputRoot + songFile.mid(fileRoot.size());
    QCOMPARE(fromInput.lines[i], expected);
  }
}

void TestCli::failedLoadsFromStandardInput_data() {
  QTest::addColumn<QByteArray>("input");
  QTest::addColumn<QString>("message");
  QTest::newRow("nothing") << QByteArray() << "iPod database is corrupt.";
  QTest::newRow("no mhbd") << QByteArray(64, 'x') << "iPod database is corrupt.";
}

void TestCli::failedLoadsFromStandardInput() {
  QFETCH(QByteArray, input);
  QFETCH(QString, message);
  const Run r = run({QStringLiteral("dump"), QStringLiteral("-")}, QStringLiteral("C.UTF-8"), input);
  QCOMPARE(r.exitCode, 3);
  QCOMPARE(r.lines.size(), 1);
  QCOMPARE(r.lines[0].value(QStringLiteral("ok")).toBool(), false);
  QCOMPARE(r.lines[0].value(QStringLiteral("message")).toString(), message);
}

// A dump only reads: without a log it makes neither the settings folder nor a log file; a log that
// is there (the window's) gets the dump's lines like any scan.
void TestCli::dumpCreatesNoLogButAddsToOne() {
  const TemporaryiPod iPod;
  const QString folder = config_.filePath(QStringLiteral("Songlift4"));
  QCOMPARE(run({QStringLiteral("dump"), iPod.root()}).exitCode, 3);
  QCOMPARE(run({QStringLiteral("dump"), fixturePath(QStringLiteral("itunesdb/small-2-tracks.itunesdb"))}).exitCode, 0);
  QVERIFY(!QFileInfo::exists(folder));

  QVERIFY(QDir().mkpath(folder));
  QFile log(folder + QStringLiteral("/songlift4.log"));
  QVERIFY(log.open(QIODevice::WriteOnly));
  QCOMPARE(log.write("\xff\xfe", 2), 2);
  log.close();
  QCOMPARE(run({QStringLiteral("dump"), iPod.root()}).exitCode, 3);
  QVERIFY(log.open(QIODevice::ReadOnly));
  const QByteArray bytes = log.readAll();
  QVERIFY(bytes.startsWith("\xff\xfe"));
  const QString text =
      QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
  QVERIFY(text.contains(QStringLiteral("  Started scanning the iPod ") + QFileInfo(iPod.root()).absoluteFilePath() +
                        QStringLiteral("\r\n  No music library found.")));
}

// songlift-cli dump DB | head: once the reader has gone, the dump stops with exit code 1, neither
// killed by SIGPIPE nor complaining about it. The pipe is a shell's, as a user's would be; the
// database's lines are several megabytes, far more than the pipe holds before head has gone.
void TestCli::aReaderThatGoesAwayEndsTheDumpQuietly() {
  QProcess shell;
  shell.setProcessEnvironment(environment());
  shell.start(
      QStringLiteral("bash"),
      {QStringLiteral("-c"), QStringLiteral(R"("$0" dump "$1" | head -c 100 >/dev/null; exit "${PIPESTATUS[0]}")"),
       QStringLiteral(SONGLIFT_CLI_PATH), fixturePath(QStringLiteral("itunesdb/old-5375-tracks.itunesdb"))});
  QVERIFY(shell.waitForFinished(120000));
  QCOMPARE(shell.exitStatus(), QProcess::NormalExit);
  QCOMPARE(shell.exitCode(), 1);  // 141 when SIGPIPE killed it
  QCOMPARE(shell.readAllStandardError(), QByteArray());
}

QTEST_GUILESS_MAIN(TestCli)
// A dump whose lines never reach their reader (a full disk under a redirection) must not say it
// succeeded, whether the lines fit one write or many.
void TestCli::outputThatCannotBeWrittenIsAFailure_data() {
  QTest::addColumn<QString>("file");
  QTest::newRow("one write") << QStringLiteral("small-2-tracks.itunesdb");
  QTest::newRow("many writes") << QStringLiteral("old-5375-tracks.itunesdb");
}

void TestCli::outputThatCannotBeWrittenIsAFailure() {
  QFETCH(QString, file);
  if (!QFileInfo::exists(QStringLiteral("/dev/full"))) QSKIP("this system has no /dev/full");
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), config_.path());
  env.insert(QStringLiteral("HOME"), config_.path());
  p.setProcessEnvironment(env);
  p.setStandardOutputFile(QStringLiteral("/dev/full"));
  p.start(QStringLiteral(SONGLIFT_CLI_PATH), {QStringLiteral("dump"), fixturePath(QStringLiteral("itunesdb/") + file)});
  QVERIFY(p.waitForFinished(120000));
  QCOMPARE(p.exitStatus(), QProcess::NormalExit);
  QCOMPARE(p.exitCode(), 1);
  QVERIFY2(p.readAllStandardError().startsWith("Standard output cannot be written"), "no reason given");
}

#include "tst_cli.moc"
