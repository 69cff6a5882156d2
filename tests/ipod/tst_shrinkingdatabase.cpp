// An iPod pulled out, or a database file cut short by another program, while a load reads it: the
// load reports an unreadable database and keeps nothing of it, and the program goes on running.

#include <QFile>
#include <QTest>

#include "support/itunesdbbuilder.h"
#include "support/loadharness.h"

namespace {
constexpr int kTracks = 4000;

// Cuts the database file to a new size at one chosen message pump of the load.
class ShrinkingView : public RecordingRunView {
 public:
  bool pumpMessages() override {
    const bool quit = RecordingRunView::pumpMessages();
    if (pumps == shrinkAtPump && !QFile::resize(path, newSize)) qFatal("cannot shrink the database");
    return quit;
  }
  QString path;
  int shrinkAtPump = 0;
  qint64 newSize = 0;
};

// Several read chunks of 256 KiB, many tracks and a few playlists after them.
QByteArray largeDatabase() {
  ITunesDBBuilder b;
  for (int i = 1; i <= kTracks; ++i)
    b.addTrack({.id = i,
                .title = QStringLiteral("A song with a title of some length, number %1").arg(i),
                .artist = u"Artist",
                .album = u"Album",
                .location = QStringLiteral(":iPod_Control:Music:F00:S%1.mp3").arg(i),
                .sizeBytes = 1000 + i});
  for (int p = 0; p < 4; ++p) b.addPlaylist({.name = QStringLiteral("List %1").arg(p), .trackIds = {1, 2, 3}});
  return b.build();
}
}  // namespace

class TestShrinkingDatabase : public QObject {
  Q_OBJECT

 private slots:
  void shrinkDuringTheLoad_data() {
    // The load pumps once before the read, once per 256 KiB read, once per track, then per
    // playlist, playlist data object and item.
    QTest::addColumn<int>("shrinkAtPump");
    QTest::addColumn<double>("keptPart");  // the part of the file that stays
    const int read = 1 + int((largeDatabase().size() + 256 * 1024 - 1) / (256 * 1024));
    QTest::newRow("pulled out during the read") << 2 << 0.0;
    QTest::newRow("cut short during the read") << 3 << 0.5;
    QTest::newRow("pulled out while the tracks are read") << read + 10 << 0.0;
    QTest::newRow("cut short within a page while the tracks are read") << read + 1000 << 0.6;
    QTest::newRow("cut short while the playlists are read") << read + kTracks + 2 << 0.995;
  }
  void shrinkDuringTheLoad() {
    QFETCH(int, shrinkAtPump);
    QFETCH(double, keptPart);
    const QByteArray database = largeDatabase();
    QVERIFY(database.size() > 4 * 256 * 1024);
    TemporaryiPod iPod(database);
    QVERIFY(iPod.isValid());

    QTemporaryDir logDir;
    Log log(harness_.catalogue, logDir.filePath(QStringLiteral("songlift4.log")));
    ShrinkingView view;
    view.path = iPod.databasePath();
    view.shrinkAtPump = shrinkAtPump;
    view.newSize = qint64(double(database.size()) * keptPart) | 1;  // an odd size: never a whole page
    ScriptedPrompter prompter;
    SongliftState state;
    state.iPodDrive = iPod.root();
    iPodLibraryLoader loader(state, harness_.catalogue, log, prompter, view);

    const LoadResult result = loader.loadiPodLibrary();
    QVERIFY(view.pumps >= shrinkAtPump);
    QVERIFY(!result.ok);
    QCOMPARE(result.message, QStringLiteral("iPod database is unreadable."));
    QCOMPARE(prompter.shown().size(), 1);
    QCOMPARE(prompter.shown().first().text, QStringLiteral("iPod database is unreadable."));
    QCOMPARE(log.lines().last(), QStringLiteral("iPod database is unreadable."));
    QCOMPARE(view.statusTexts.last(), QStringLiteral("  Press \"Scan iPod\""));
    QVERIFY(!view.calls.contains(QStringLiteral("libraryLoaded")));
    QVERIFY(state.iPodSongs.isEmpty());
    QVERIFY(state.iPodPlaylists.isEmpty());

    // The same loader reads the whole file again once it is back.
    QVERIFY(iPod.writeDatabase(database));
    view.shrinkAtPump = 0;
    QVERIFY(loader.loadiPodLibrary().ok);
    QCOMPARE(state.iPodSongs.size(), 4000);
    QCOMPARE(state.iPodSongs.last().Title, QStringLiteral("A song with a title of some length, number 4000"));
  }

 private:
  LoadHarness harness_;  // for its catalogue
};

QTEST_GUILESS_MAIN(TestShrinkingDatabase)
#include "tst_shrinkingdatabase.moc"
