// songlift-cli run as a user would run it: the dump command on real databases and on an iPod
// folder, its exit codes and its help. The program runs with its own configuration folder, so its
// log lands in a temporary folder.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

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
  Run run(const QStringList& arguments, const QString& locale = QStringLiteral("C.UTF-8"));
  QTemporaryDir config_;

 private slots:
  void help();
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
  void failedLoads_data();
  void failedLoads();
  void writesItsLogBelowTheConfigFolder();
  void outputThatCannotBeWrittenIsAFailure_data();
  void outputThatCannotBeWrittenIsAFailure();
};

Run TestCli::run(const QStringList& arguments, const QString& locale) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), config_.path());
  env.insert(QStringLiteral("HOME"), config_.path());
  env.insert(QStringLiteral("LC_ALL"), locale);
  env.insert(QStringLiteral("LANG"), locale);
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(SONGLIFT_CLI_PATH), arguments);
  Run r;
  if (!p.waitForFinished(120000)) {
    p.kill();
    p.waitForFinished();
    return r;
  }
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = p.readAllStandardOutput();
  r.err = p.readAllStandardError();
  if (arguments.value(0) != QLatin1String("dump")) return r;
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

void TestCli::help() {
  const Run r = run({QStringLiteral("--help")});
  QCOMPARE(r.exitCode, 0);
  QVERIFY(r.out.startsWith("Usage: songlift-cli COMMAND"));
  QVERIFY(r.out.contains("dump PATH"));
  QVERIFY(r.err.isEmpty());
}

void TestCli::version() {
  const Run r = run({QStringLiteral("--version")});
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

void TestCli::writesItsLogBelowTheConfigFolder() {
  const TemporaryiPod iPod;
  QCOMPARE(run({QStringLiteral("dump"), iPod.root()}).exitCode, 3);
  QFile log(config_.filePath(QStringLiteral("Songlift4/songlift4.log")));
  QVERIFY(log.open(QIODevice::ReadOnly));
  const QByteArray bytes = log.readAll();
  QVERIFY(bytes.startsWith("\xff\xfe"));
  const QString text =
      QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
  QVERIFY(text.contains(QStringLiteral("  Started scanning the iPod ") + QFileInfo(iPod.root()).absoluteFilePath() +
                        QStringLiteral("\r\n  No music library found.")));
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
