/*
 * Tests for the status-bar totals and the display states. megabytesText formats a byte count as
 * megabytes with two decimals in a given locale. StatusTotals sums the rows shown by a
 * SongGridModel and the checked songs of its table, and pushes one text to a RecordingRunView on
 * each update. displayStateEffects maps each DisplayState to which controls are enabled or
 * visible, while DisplayStateControl holds the current state and announces every change.
 */
#include <QSignalSpy>
#include <QTest>

#include "browser/displaystate.h"
#include "browser/songgridmodel.h"
#include "browser/statustotals.h"
#include "core/catalogue.h"
#include "support/recordingrunview.h"
#include "support/songtablebuilder.h"

namespace {
// The two halves of the totals text are 47 blanks apart.
QString totalsText(const QString& left, const QString& right) {
  // Every expected text below is built here, so all tests agree on the leading blank and the gap.
  return QLatin1Char(' ') + left + QString(47, QLatin1Char(' ')) + right;
}
}  // namespace

class TestStatusTotals : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { catalogue_.load(QStringLiteral("ENG"), QStringLiteral("4.2")); }
  void cleanup() { QLocale::setDefault(QLocale::c()); }

  void megabytes_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");

    // Megabytes are bytes / 1048576, shown with two decimals.
    QTest::newRow("nothing") << "C" << qint64(0) << "0.00";
    // 1,500,000 / 1,048,576 = 1.4305…, shown as "1.43".
    QTest::newRow("1,500,000 bytes") << "C" << qint64(1500000) << "1.43";
    QTest::newRow("comma") << "de_DE" << qint64(1500000) << "1,43";
    // 5 GiB is 5120 MB, with no group separator even in en_US.
    QTest::newRow("no grouping") << "en_US" << qint64(5) * 1024 * 1024 * 1024 << "5120.00";
    // Half a hundredth of a megabyte is 5242.88 bytes, so 5243 bytes is just over 0.005 MB and
    // rounds up to "0.01".
    QTest::newRow("half a hundredth rounds up") << "C" << qint64(5243) << "0.01";
    // 11,773,756.884 MB has more digits than the seven the text keeps.
    QTest::newRow("seven significant digits") << "C" << qint64(12345678901234) << "11773760.00";
  }

  void megabytes() {
    QFETCH(QString, locale);
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(megabytesText(bytes, QLocale(locale)), text);
  }

  void emptyGrid() {
    // The locale is set before the totals are made, so "0,00" uses de_DE's comma.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    SongTable songs;
    SongGridModel grid(songs, catalogue_);
    RecordingRunView view;
    StatusTotals totals(grid, catalogue_, view);
    // Exactly one update pushes exactly one text to the view.
    totals.UpdateStatusTotals();
    const QString expected = totalsText("Total 0 Songs (0,00 MB)", "0 Songs (0,00 MB) checked to copy.");
    QCOMPARE(totals.text(), expected);
    QCOMPARE(view.statusTexts, QStringList({expected}));
    QCOMPARE(totals.CheckedCount(), 0);
    QCOMPARE(totals.CheckedBytes(), 0);
    QCOMPARE(totals.ShownCheckedBytes(), 0);
  }

  void viewAndLibraryTotals() {
    const qint64 mb = 1024 * 1024;
    // Songs of 1, 2, 4 and 8 MB.
    SongTable songs = {makeSong({"a", "", "", "", 1 * mb}), makeSong({"b", "", "", "", 2 * mb}),
                       makeSong({"c", "", "", "", 4 * mb}), makeSong({"d", "", "", "", 8 * mb})};
    songs[0].ToCopy = true;
    songs[1].ToCopy = true;
    songs[1].Copied = true;  // already copied: not counted as checked
    songs[3].ToCopy = true;  // not shown below
    SongGridModel grid(songs, catalogue_);
    RecordingRunView view;
    StatusTotals totals(grid, catalogue_, view);

    // A search or playlist view: song 0 twice, song 1 and song 2.
    grid.setRows({0, 1, 2, 0});
    totals.UpdateStatusTotals();
    QCOMPARE(totals.ShownCount(), 4);
    QCOMPARE(totals.ShownBytes(), 8 * mb);
    // Checked rows need ToCopy set and Copied unset. Only song 0 qualifies, and it is shown twice,
    // giving 2 rows and 2 MB.
    QCOMPARE(totals.ShownCheckedCount(), 2);
    QCOMPARE(totals.ShownCheckedBytes(), 2 * mb);
    // The library-wide checked totals ignore the rows: songs 0 and 3 give 2 songs and 1 + 8 = 9
    // MB.
    QCOMPARE(totals.CheckedCount(), 2);
    QCOMPARE(totals.CheckedBytes(), 9 * mb);
    // The text shows only the row totals, not the library-wide checked ones.
    QCOMPARE(totals.text(), totalsText("Total 4 Songs (8.00 MB)", "2 Songs (2.00 MB) checked to copy."));

    // Checking a song that is already copied changes no count.
    grid.setCopyMark(1, false);
    // Song 1 counted in no checked total because it is already copied, so changing its mark leaves
    // both counts at 2.
    totals.UpdateStatusTotals();
    QCOMPARE(totals.ShownCheckedCount(), 2);
    QCOMPARE(totals.CheckedCount(), 2);
  }

  void sumsAboveFourGigabytes() {
    SongTable songs;
    // Five songs of 2,000,000,000 bytes and one of 1,500,000,000 total 11,500,000,000 bytes, which
    // is past what 32 bits hold.
    for (int i = 0; i < 5; ++i) songs.append(makeSong({"v", "", "", "", 2000000000}));
    songs.append(makeSong({"w", "", "", "", 1500000000}));
    for (TSingleSongInfo& s : songs) s.ToCopy = true;
    SongGridModel grid(songs, catalogue_);
    RecordingRunView view;
    StatusTotals totals(grid, catalogue_, view);
    grid.FillSongGrid(false);
    totals.UpdateStatusTotals();
    QCOMPARE(totals.CheckedBytes(), Q_INT64_C(11500000000));
    QCOMPARE(totals.ShownBytes(), Q_INT64_C(11500000000));
    QCOMPARE(totals.ShownCheckedBytes(), Q_INT64_C(11500000000));
    // 11,500,000,000 / 1,048,576 = 10967.2546…, shown as "10967.25".
    QCOMPARE(totals.text(), totalsText("Total 6 Songs (10967.25 MB)", "6 Songs (10967.25 MB) checked to copy."));
  }

  void displayStates_data() {
    QTest::addColumn<DisplayState>("state");
    QTest::addColumn<bool>("scan");
    QTest::addColumn<int>("copy");  // -1 unchanged
    QTest::addColumn<bool>("browser");
    QTest::addColumn<int>("grid");  // -1 unchanged
    QTest::addColumn<bool>("picture");
    QTest::addColumn<bool>("progress");

    // Ready enables scan, copy and browsing and shows the grid. Busy disables them, hides the
    // grid, and shows the picture and progress bar.
    QTest::newRow("ready") << DisplayState::Ready << true << 1 << true << 1 << false << false;
    QTest::newRow("busy") << DisplayState::Busy << false << 0 << false << 0 << true << true;
    // Copying leaves copy and the grid as they were, and shows only the progress bar.
    QTest::newRow("copying") << DisplayState::Copying << false << -1 << false << -1 << false << true;
  }

  void displayStates() {
    QFETCH(DisplayState, state);
    QFETCH(bool, scan);
    QFETCH(int, copy);
    QFETCH(bool, browser);
    QFETCH(int, grid);
    QFETCH(bool, picture);
    QFETCH(bool, progress);
    // Turns an optional flag into 1, 0 or -1, so it compares with the int columns where -1 means
    // the state leaves that control alone.
    const auto tri = [](std::optional<bool> v) { return v ? int(*v) : -1; };

    DisplayStateControl control;
    QSignalSpy spy(&control, &DisplayStateControl::displayStateChanged);
    // The second call sets the state it already holds.
    control.SetDisplayState(state);
    control.SetDisplayState(state);
    QCOMPARE(control.state(), state);
    // Announced every time: each step lays the window out and paints it again.
    QCOMPARE(spy.size(), 2);

    const DisplayStateEffects e = displayStateEffects(state);
    QCOMPARE(e.scanEnabled, scan);
    QCOMPARE(tri(e.copyEnabled), copy);
    QCOMPARE(e.browserEnabled, browser);
    QCOMPARE(tri(e.songGridVisible), grid);
    QCOMPARE(e.pleaseWaitVisible, picture);
    QCOMPARE(e.progressVisible, progress);
  }

 private:
  // Loaded once before all tests; each StatusTotals here reads its captions from it.
  Catalogue catalogue_;
};

// No widget is shown, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestStatusTotals)
#include "tst_statustotals.moc"
