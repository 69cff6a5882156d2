/*
 * Unit tests for SongGridModel, the table model that shows a SongTable through a list of rows,
 * each row naming a song by its source index. Each test builds songs with makeSong (title, artist,
 * album, genre, size), wraps them in a model together with the loaded Catalogue, and sets rows
 * with FillSongGrid or setRows. It then checks cell texts, check marks, sorting through
 * headerClicked, and the signals the model emits. The model reads songs_ in place, so a test can
 * change songs_ directly and the next read of the model sees the change. songs_ must therefore
 * outlive every model built over it. Cell texts and typed sorting depend on the default locale,
 * which cleanup puts back to C after each test.
 */
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include "browser/songgridmodel.h"
#include "core/catalogue.h"
#include "ipod/fieldrendering.h"
#include "support/songtablebuilder.h"

using M = SongGridModel;

namespace {

// Writes value into the song field behind column, as the load would have written it.
void setField(TSingleSongInfo& s, int column, const QString& value) {
  // Each column constant maps to one TSingleSongInfo field. The check columns read only "1" as
  // set, so "0" and "" both clear the mark. Play count and rating are parsed as numbers, so an
  // empty value gives 0; the rating is then narrowed to a byte.
  switch (column) {
    case M::col_chk_copy:
      s.ToCopy = value == QLatin1String("1");
      break;
    case M::col_chk_copied:
      s.Copied = value == QLatin1String("1");
      break;
    case M::col_str_title:
      s.Title = value;
      break;
    case M::col_str_artist:
      s.Artist = value;
      break;
    case M::col_str_album:
      s.Album = value;
      break;
    case M::col_str_tracknr:
      s.TrackNr = value;
      break;
    case M::col_str_length:
      s.Length = value;
      break;
    case M::col_str_year:
      s.Year = value;
      break;
    case M::col_str_genre:
      s.Genre = value;
      break;
    case M::col_str_mb:
      s.SizeMB = value;
      break;
    case M::col_str_bitrate:
      s.Bitrate = value;
      break;
    case M::col_str_cdnr:
      s.CDNr = value;
      break;
    case M::col_int_playcount:
      s.PlayCount = value.toInt();
      break;
    case M::col_str_lastplayed:
      s.LastPlayed = value;
      break;
    case M::col_rate_myrating:
      s.Rating = quint8(value.toUInt());
      break;
    default:
      // qFatal ends the whole run, so a data row that names a column with no case here fails
      // loudly instead of testing an unchanged song.
      qFatal("setField: column %d is not set by these tests", column);
  }
}

// Expected "Last Played" texts come from the same renderer and locale the grid uses, so the tests
// follow each locale's own date format instead of a fixed string.
QString dateText(const QString& localeName, QDate date, QTime time) {
  return DateTimeRenderer(QLocale(localeName)).render(date, time, true);
}

}  // namespace

// Each private slot is one QtTest function. A function with a _data partner runs once for each of
// that partner's rows. initTestCase runs once before all of them and cleanup runs after each one.
class TestSongGridModel : public QObject {
  Q_OBJECT

 private slots:
  // Every model in these tests is built over this one catalogue, and the captions compared below
  // are its English texts.
  void initTestCase() { catalogue_.load(QStringLiteral("ENG"), QStringLiteral("4.2")); }
  // Each test can set a default locale; resetting it here keeps that locale out of the next test.
  void cleanup() { QLocale::setDefault(QLocale::c()); }

  void columnsByNameAndPosition() {
    // 35 columns with 17 hidden leaves 18 shown, which is the count of the captions expected
    // below.
    QCOMPARE(int(M::ColumnCount), 35);
    int hidden = 0;
    for (int c = 0; c < M::ColumnCount; ++c) {
      const M::ColumnSpec& spec = M::columnSpec(c);
      QVERIFY(spec.name.startsWith(QLatin1String("col_")));
      // Names match regardless of case: the upper-cased "COL_..." form still maps back to the same
      // column.
      QCOMPARE(M::columnIndex(QString(spec.name).toUpper()), c);
      if (!spec.shown) ++hidden;
    }
    QCOMPARE(hidden, 17);
    // A name that matches no column gives -1.
    QCOMPARE(M::columnIndex(u"col_str_nothing"), -1);
    QCOMPARE(M::columnIndex(u"col_int_sourceindex"), int(M::col_int_sourceindex));
    QVERIFY(!M::columnSpec(M::col_int_sourceindex).shown);

    // No rows are needed here: captions come from headerData, which does not read any song.
    M model(songs_, catalogue_);
    QStringList visible;
    // columnsByPosition lists all 35 logical columns in display order. Only the captions of shown
    // columns are collected, and the hidden SourceIndex column is the last entry.
    const QList<int> order = M::columnsByPosition();
    QCOMPARE(order.size(), 35);
    for (int c : order)
      if (M::columnSpec(c).shown) visible << model.headerData(c, Qt::Horizontal).toString();
    QCOMPARE(visible, QStringList({"Nr.", "Copy", "Copied", "Song Name", "Artist", "Album", "My Rating", "Play Count",
                                   "Last Played", "Track", "Length", "Composer", "Year", "Genre", "Comment", "MB",
                                   "Bitrate", "CD-Nr."}));
    QCOMPARE(order.last(), int(M::col_int_sourceindex));
  }

  void checkCellsAreTheSongsMarks() {
    // Both songs are alike except for their titles. Song 1 is marked as already copied, so the
    // "Copied" cell of row 1 must read Checked.
    songs_ = {makeSong({"A", "x", "y", "g", 1}), makeSong({"B", "x", "y", "g", 1})};
    songs_[1].Copied = true;
    M model(songs_, catalogue_);
    model.FillSongGrid(false);
    // Only the "Copy" cell is checkable by the user. The "Copied" cell is not, and setData on it
    // returns false and leaves the song unchanged.
    QVERIFY(model.flags(model.index(0, M::col_chk_copy)) & Qt::ItemIsUserCheckable);
    QVERIFY(!(model.flags(model.index(0, M::col_chk_copied)) & Qt::ItemIsUserCheckable));
    QCOMPARE(model.data(model.index(1, M::col_chk_copied), Qt::CheckStateRole), QVariant(Qt::Checked));
    QVERIFY(!model.setData(model.index(0, M::col_chk_copied), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(!songs_[0].Copied);

    // setData on a "Copy" cell writes straight through to the song's ToCopy field.
    QVERIFY(model.setData(model.index(0, M::col_chk_copy), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(songs_[0].ToCopy);
    // A mark set behind the grid's back shows at once: the cell reads the song.
    songs_[1].ToCopy = true;
    QCOMPARE(model.data(model.index(1, M::col_chk_copy), Qt::CheckStateRole), QVariant(Qt::Checked));
    // Unchecking goes through the same path and clears the mark that was set outside the model.
    QVERIFY(model.setData(model.index(1, M::col_chk_copy), Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(!songs_[1].ToCopy);
  }

  // Each row gives the default locale, a column, the raw field value written by setField, and the
  // text cellText must return.
  void cellTexts_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");

    // Ratings are stored from 0 to 100 and shown as whole stars. 100 shows 5 and 59 shows 2, so a
    // part star is dropped rather than rounded up.
    QTest::newRow("rating 100 is five stars") << "C" << int(M::col_rate_myrating) << "100"
                                              << "5";
    QTest::newRow("rating 59 is two stars") << "C" << int(M::col_rate_myrating) << "59"
                                            << "2";
    QTest::newRow("rating 0") << "C" << int(M::col_rate_myrating) << "0"
                              << "0";
    // A song never played has an empty "Last Played" field and shows a blank cell.
    QTest::newRow("never played is blank") << "C" << int(M::col_str_lastplayed) << ""
                                           << "";
    // A date in the renderer's own format is shown exactly as stored.
    const QString played = dateText("en_US", QDate(2004, 7, 3), QTime(18, 5, 9));
    QTest::newRow("played") << "en_US" << int(M::col_str_lastplayed) << played << played;
    // Under de_DE, "8,10" is read as 8.1 and shown in its shortest form with the locale's comma;
    // "12,00" loses its decimals entirely.
    QTest::newRow("MB shortest, comma") << "de_DE" << int(M::col_str_mb) << "8,10"
                                        << "8,1";
    QTest::newRow("MB whole") << "de_DE" << int(M::col_str_mb) << "12,00"
                              << "12";
    // Under en_US the same "8,10" does not read as a number, so the cell is blank.
    QTest::newRow("MB point") << "en_US" << int(M::col_str_mb) << "8,10"
                              << "";
    QTest::newRow("MB in C") << "C" << int(M::col_str_mb) << "0.50"
                             << "0.5";
    QTest::newRow("year 0") << "C" << int(M::col_str_year) << "0"
                            << "0";
    // Years and play counts are shown without group separators, so en_US gives "1999" and "12345",
    // not "1,999" and "12,345".
    QTest::newRow("year has no grouping") << "en_US" << int(M::col_str_year) << "1999"
                                          << "1999";
    QTest::newRow("negative year") << "C" << int(M::col_str_year) << "-1"
                                   << "-1";
    QTest::newRow("play count has no grouping") << "en_US" << int(M::col_int_playcount) << "12345"
                                                << "12345";
    // Track, CD number and length are shown as their stored text, so the leading zero of "07"
    // stays.
    QTest::newRow("track is its text") << "C" << int(M::col_str_tracknr) << "07"
                                       << "07";
    QTest::newRow("CD-Nr.") << "C" << int(M::col_str_cdnr) << "2"
                            << "2";
    QTest::newRow("length") << "C" << int(M::col_str_length) << "1:02:09"
                            << "1:02:09";
  }

  // The same text must come back whether the column is given by index or by name. data() must be
  // valid exactly when that text is not empty.
  void cellTexts() {
    QFETCH(QString, locale);
    QFETCH(int, column);
    QFETCH(QString, value);
    QFETCH(QString, shown);
    // The locale is set before the model is built and filled, so both the parse and the display
    // use it.
    QLocale::setDefault(QLocale(locale));
    songs_ = {makeSong({"A", "x", "y", "g", 1})};
    setField(songs_[0], column, value);
    M model(songs_, catalogue_);
    model.FillSongGrid(false);
    QCOMPARE(model.cellText(0, column), shown);
    QCOMPARE(model.cellText(0, M::columnSpec(column).name), shown);
    QCOMPARE(model.data(model.index(0, column)).isValid(), !shown.isEmpty());
  }

  // A new model has no rows until it is filled. FillSongGrid(false) lists every song in source
  // order, while FillSongGrid(true) lists only songs whose ToCopy is set.
  void fills() {
    songs_ = {makeSong({"A", "x", "y", "g", 1}), makeSong({"B", "x", "y", "g", 1}), makeSong({"C", "x", "y", "g", 1})};
    M model(songs_, catalogue_);
    QCOMPARE(model.rowCount(), 0);
    model.FillSongGrid(false);
    QCOMPARE(model.rows(), QList<qint32>({0, 1, 2}));
    model.FillSongGrid(true);
    QCOMPARE(model.rowCount(), 0);
    // The marks are set on song 2 before song 0, yet the fill lists them as {0, 2}, in source
    // order.
    songs_[2].ToCopy = true;
    songs_[0].ToCopy = true;
    model.FillSongGrid(true);
    QCOMPARE(model.rows(), QList<qint32>({0, 2}));
    // Row 1 is source song 2, "C", which the hidden SourceIndex column shows as "2".
    QCOMPARE(model.cellText(1, M::col_int_sourceindex), QStringLiteral("2"));
    QCOMPARE(model.cellText(1, M::col_str_title), QStringLiteral("C"));

    // A list naming songs that do not exist keeps only the songs that do.
    model.setRows({2, -1, 7, 1});
    // Both -1 and 7 lie outside the three songs and are dropped; 2 and 1 keep their order.
    QCOMPARE(model.rows(), QList<qint32>({2, 1}));
    model.clear();
    QCOMPARE(model.rowCount(), 0);

    // A model over an empty table fills to no rows and does not fail.
    SongTable none;
    M empty(none, catalogue_);
    empty.FillSongGrid(false);
    QCOMPARE(empty.rowCount(), 0);
  }

  // The model keeps its three rows after songs_ is replaced by a one-song table. Rows that name a
  // song no longer present must read as nothing.
  void rowsOfAReplacedTableShowNothing() {
    songs_ = {makeSong({"A", "x", "y", "g", 1}), makeSong({"B", "x", "y", "g", 1}), makeSong({"C", "x", "y", "g", 1})};
    M model(songs_, catalogue_);
    model.FillSongGrid(false);
    songs_ = {makeSong({"New", "x", "y", "g", 1})};
    // Row 2 still names source 2, which the one-song table no longer has, so sourceIndex gives -1.
    QCOMPARE(model.sourceIndex(2), -1);
    QCOMPARE(model.cellText(2, M::col_str_title), QString());
    // Neither reading nor setting a mark through that row reaches any song, including the one song
    // that remains.
    QVERIFY(!model.copyMark(2));
    model.setCopyMark(2, true);
    QVERIFY(!songs_[0].ToCopy);
    // Sorting with such rows present keeps all three rows.
    model.sort(M::col_str_title, Qt::AscendingOrder);
    QCOMPARE(model.rowCount(), 3);
  }

  void typedSorting_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QList<qint32>>("firstClick");   // descending
    QTest::addColumn<QList<qint32>>("secondClick");  // ascending

    using L = QList<qint32>;
    // Artists are compared by UTF-16 code units, so capitals come first: "Pop" < "Rock" < "pop" <
    // "rock". Descending this gives rock (0), pop (3), Rock (2), Pop (1).
    QTest::newRow("artist by code units")
        << "C" << int(M::col_str_artist) << QStringList{"rock", "Pop", "Rock", "pop"} << L{0, 3, 2, 1} << L{1, 2, 3, 0};
    // An empty title sorts lowest.
    QTest::newRow("title, empty first") << "C" << int(M::col_str_title) << QStringList{"b", "", "a"} << L{0, 2, 1}
                                        << L{1, 2, 0};
    // Lengths compare as text. After the shared "1", '0' sorts before ':', so "10:02" < "1:02:09"
    // < "3:45"; descending this gives {0, 2, 1}.
    QTest::newRow("length as text") << "C" << int(M::col_str_length) << QStringList{"3:45", "10:02", "1:02:09"}
                                    << L{0, 2, 1} << L{1, 2, 0};
    // Bitrates also compare as text: "128" < "320" < "96", so 96 comes first when descending.
    QTest::newRow("bitrate as text") << "C" << int(M::col_str_bitrate) << QStringList{"96", "128", "320"} << L{0, 2, 1}
                                     << L{1, 2, 0};
    // Tracks compare as numbers, so 10 > 2 > 1 keeps the source order when descending.
    QTest::newRow("track by number") << "C" << int(M::col_str_tracknr) << QStringList{"10", "2", "1"} << L{0, 1, 2}
                                     << L{2, 1, 0};
    QTest::newRow("year by number") << "C" << int(M::col_str_year) << QStringList{"2001", "0", "1999"} << L{0, 2, 1}
                                    << L{1, 2, 0};
    // Under de_DE the sizes read as 12, 8.1, 100.5 and 9.5. Descending this gives 100.5 (2), 12
    // (0), 9.5 (3), 8.1 (1).
    QTest::newRow("MB by number, comma") << "de_DE" << int(M::col_str_mb)
                                         << QStringList{"12,00", "8,10", "100,50", "9,50"} << L{2, 0, 3, 1}
                                         << L{1, 3, 0, 2};
    // An empty size sorts below even 0.00.
    QTest::newRow("MB that is no number sorts lowest")
        << "C" << int(M::col_str_mb) << QStringList{"1.00", "", "0.00"} << L{0, 2, 1} << L{1, 2, 0};
    QTest::newRow("play count") << "C" << int(M::col_int_playcount) << QStringList{"5", "100", "0"} << L{1, 0, 2}
                                << L{2, 0, 1};
    // Descending by the stored value: 100 (1), 59 (0), 20 (3), 0 (2).
    QTest::newRow("rating by stars") << "C" << int(M::col_rate_myrating) << QStringList{"59", "100", "0", "20"}
                                     << L{1, 0, 3, 2} << L{2, 3, 0, 1};
    // Equal keys keep their order in both directions.
    QTest::newRow("copy marks") << "C" << int(M::col_chk_copy) << QStringList{"1", "0", "1", "0"} << L{0, 2, 1, 3}
                                << L{1, 3, 0, 2};
    // A song already copied sorts above one not copied when descending.
    QTest::newRow("copied marks") << "C" << int(M::col_chk_copied) << QStringList{"0", "1"} << L{1, 0} << L{0, 1};
    // Stars are value / 20 with the remainder dropped, so 40, 59 and 40 are all two stars while 20
    // is one. Descending keeps the two-star songs in source order 0, 2, 3, followed by 1.
    // Ascending puts 1 first, then 0, 2, 3.
    QTest::newRow("equal stars keep their order")
        << "C" << int(M::col_rate_myrating) << QStringList{"40", "20", "59", "40"} << L{0, 2, 3, 1} << L{1, 0, 2, 3};

    // In each locale, dates sort by the moment they name, not by their text. 2005 (2), 2003 (0)
    // and 1999 (1) come in that order, and the empty date (3) sorts lowest.
    for (const char* locale : {"C", "en_US", "de_DE"}) {
      const QStringList dates = {dateText(locale, QDate(2003, 5, 1), QTime(10, 0)),
                                 dateText(locale, QDate(1999, 12, 31), QTime(23, 59, 59)),
                                 dateText(locale, QDate(2005, 1, 1), QTime(0, 0)), QString()};
      QTest::addRow("last played, %s", locale)
          << locale << int(M::col_str_lastplayed) << dates << L{2, 0, 1, 3} << L{3, 1, 0, 2};
      // On the same day the one-second gap between rows 1 and 2 decides their order, so the sort
      // reads the time down to the second in every locale.
      const QStringList sameDay = {dateText(locale, QDate(2008, 2, 29), QTime(21, 0)),
                                   dateText(locale, QDate(2008, 2, 29), QTime(9, 0)),
                                   dateText(locale, QDate(2008, 2, 29), QTime(9, 0, 1))};
      QTest::addRow("last played same day, %s", locale)
          << locale << int(M::col_str_lastplayed) << sameDay << L{0, 2, 1} << L{1, 2, 0};
    }
  }

  // Each test value becomes one song differing only in the tested field. The first click on a
  // header sorts descending and the second ascending.
  void typedSorting() {
    QFETCH(QString, locale);
    QFETCH(int, column);
    QFETCH(QStringList, values);
    QFETCH(QList<qint32>, firstClick);
    QFETCH(QList<qint32>, secondClick);
    QLocale::setDefault(QLocale(locale));

    songs_.clear();
    for (const QString& v : values) {
      // All other fields are the same for every song, so only the tested field can order the rows,
      // and equal keys show the kept source order.
      songs_.append(makeSong({"t", "a", "b", "g", 1}));
      setField(songs_.last(), column, v);
    }
    M model(songs_, catalogue_);
    model.FillSongGrid(false);
    model.headerClicked(column);
    QCOMPARE(model.sortColumn(), column);
    QCOMPARE(model.sortOrder(), Qt::DescendingOrder);
    QCOMPARE(model.rows(), firstClick);
    model.headerClicked(column);
    QCOMPARE(model.sortOrder(), Qt::AscendingOrder);
    QCOMPARE(model.rows(), secondClick);
  }

  void sortDirectionsPerColumn() {
    songs_ = {makeSong({"b", "X", "", "", 1}), makeSong({"a", "Y", "", "", 1}), makeSong({"c", "Z", "", "", 1})};
    M model(songs_, catalogue_);
    // The spy counts sortIndicatorChanged, which is emitted once for each click that sorts.
    QSignalSpy indicator(&model, &M::sortIndicatorChanged);
    model.FillSongGrid(false);

    // The row numbers cannot be sorted.
    model.headerClicked(M::col_Inc_Nr);
    // -1 means no column is sorted, and the unsortable click emitted nothing.
    QCOMPARE(model.sortColumn(), -1);
    QCOMPARE(indicator.size(), 0);

    // Every sortable column starts with descending as its next direction. Clicking the current
    // sort column reverses it, while clicking another column sorts by that column's remembered
    // direction.
    for (int c = 1; c < M::ColumnCount; ++c) QCOMPARE(model.columnDirection(c), Qt::DescendingOrder);
    model.headerClicked(M::col_str_title);
    // Titles b (0), a (1), c (2): descending gives c, b, a.
    QCOMPARE(model.rows(), QList<qint32>({2, 0, 1}));
    model.headerClicked(M::col_str_title);
    QCOMPARE(model.rows(), QList<qint32>({1, 0, 2}));
    model.headerClicked(M::col_str_artist);
    QCOMPARE(model.sortOrder(), Qt::DescendingOrder);
    QCOMPARE(model.rows(), QList<qint32>({2, 1, 0}));
    // Back to the title: it sorts the way it was left, ascending, without being reversed.
    model.headerClicked(M::col_str_title);
    QCOMPARE(model.sortOrder(), Qt::AscendingOrder);
    QCOMPARE(model.rows(), QList<qint32>({1, 0, 2}));
    // Four sorting clicks give four signals. The last one names the title column, ascending.
    QCOMPARE(indicator.size(), 4);
    QCOMPARE(indicator.last().at(0).toInt(), int(M::col_str_title));
    QCOMPARE(indicator.last().at(1).value<Qt::SortOrder>(), Qt::AscendingOrder);

    // Every fill keeps the user's sort: the rows come sorted, the arrow stays.
    model.FillSongGrid(false);
    QCOMPARE(model.rows(), QList<qint32>({1, 0, 2}));
    QCOMPARE(model.sortColumn(), int(M::col_str_title));
    QCOMPARE(model.sortOrder(), Qt::AscendingOrder);
    // New rows arrive already sorted by title ascending: b (0) before c (2).
    model.setRows({2, 0});
    QCOMPARE(model.rows(), QList<qint32>({0, 2}));
    // clear empties the rows but keeps the sort column and emits no further indicator change.
    model.clear();
    QCOMPARE(model.sortColumn(), int(M::col_str_title));
    QCOMPARE(indicator.size(), 4);
  }

  void fillsKeepTheSortAndTheFillOrderOfEqualKeys() {
    // Two songs per artist; a playlist lists the first song twice.
    songs_ = {makeSong({"s0", "B", "", "", 1}), makeSong({"s1", "A", "", "", 1}), makeSong({"s2", "B", "", "", 1}),
              makeSong({"s3", "A", "", "", 1})};
    M model(songs_, catalogue_);
    model.FillSongGrid(false);
    model.headerClicked(M::col_str_artist);  // descending: B before A
    // Both B songs come first, then both A songs, each pair in fill order.
    QCOMPARE(model.rows(), QList<qint32>({0, 2, 1, 3}));
    model.setRows({3, 2, 0, 1, 0});
    // With keys equal, entries keep their order from the list. B entries in list order are 2, 0, 0
    // and A entries are 3, 1.
    QCOMPARE(model.rows(), QList<qint32>({2, 0, 0, 3, 1}));
    // A mark set through a sorted row lands on that row's song.
    model.setCopyMark(3, true);
    // Sorted row 3 is source song 3, so the mark lands there and not on source song 1.
    QVERIFY(songs_.at(3).ToCopy);
    QVERIFY(!songs_.at(1).ToCopy);
    // Checked songs only, still by artist; and the sort by the check column itself.
    model.FillSongGrid(true);
    // The checked-only fill lists just song 3.
    QCOMPARE(model.rows(), QList<qint32>({3}));
    model.FillSongGrid(false);
    model.headerClicked(M::col_chk_copy);  // descending: the checked song first
    QCOMPARE(model.rows().first(), 3);
  }

  // Titles b, c, a sort descending to c (1), b (0), a (2).
  void rowNumbersReadFromTheTop() {
    songs_ = {makeSong({"b", "", "", "", 1}), makeSong({"c", "", "", "", 1}), makeSong({"a", "", "", "", 1})};
    M model(songs_, catalogue_);
    model.FillSongGrid(false);
    model.headerClicked(M::col_str_title);
    QCOMPARE(model.rows(), QList<qint32>({1, 0, 2}));
    // The Nr. column counts rows from the top, 1 to 3, whatever song each row shows.
    for (int r = 0; r < 3; ++r) QCOMPARE(model.cellText(r, M::col_Inc_Nr), QString::number(r + 1));
    // Row 0 shows song 1, "c", so the SourceIndex column reads "1".
    QCOMPARE(model.cellText(0, M::col_int_sourceindex), QStringLiteral("1"));
  }

  void checkAfterSortingLandsOnTheRowsSong() {
    songs_ = {makeSong({"t0", "Mid", "", "", 1}), makeSong({"t1", "Zed", "", "", 1}),
              makeSong({"t2", "Abe", "", "", 1})};
    M model(songs_, catalogue_);
    model.FillSongGrid(false);
    model.headerClicked(M::col_str_artist);  // descending: Zed, Mid, Abe
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QVERIFY(model.setData(model.index(0, M::col_chk_copy), Qt::Checked, Qt::CheckStateRole));
    // Descending, row 0 is Zed, source song 1, so only that song is marked.
    QVERIFY(songs_[1].ToCopy);
    QVERIFY(!songs_[0].ToCopy);
    QVERIFY(!songs_[2].ToCopy);
    // One dataChanged is emitted, and it names exactly the clicked cell.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex(), model.index(0, M::col_chk_copy));
    model.setCopyMark(2, true);
    // Row 2 is Abe, source song 2.
    QVERIFY(songs_[2].ToCopy);
  }

  void selectionFollowsItsSongThroughASort() {
    songs_ = {makeSong({"b", "", "", "", 1}), makeSong({"c", "", "", "", 1}), makeSong({"a", "", "", "", 1})};
    M model(songs_, catalogue_);
    model.FillSongGrid(false);
    // The persistent index starts on row 2, which is song 2, "a".
    const QPersistentModelIndex selected = model.index(2, M::col_str_album);
    model.headerClicked(M::col_str_title);  // c, b, a
    // Descending puts c, b, a in order, so "a" is still on row 2.
    QCOMPARE(selected.row(), 2);
    model.headerClicked(M::col_str_title);  // a, b, c
    // Ascending moves "a" to row 0, and the persistent index moves with its song while keeping its
    // column.
    QCOMPARE(selected.row(), 0);
    QCOMPARE(selected.column(), int(M::col_str_album));
    QCOMPARE(model.sourceIndex(selected.row()), 2);
  }

  void songListedTwice() {
    songs_ = {makeSong({"t0", "", "", "", 1}), makeSong({"t1", "", "", "", 1}), makeSong({"t2", "", "", "", 1})};
    M model(songs_, catalogue_);
    // setRows works without any fill. Song 2 is listed twice, as rows 0 and 2.
    model.setRows({2, 0, 2});
    QCOMPARE(model.rowCount(), 3);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setCopyMark(0, true);
    // Marking row 0 marks song 2, so row 2, the same song, reads as marked, while row 1 (song 0)
    // does not.
    QVERIFY(songs_[2].ToCopy);
    QVERIFY(model.copyMark(2));
    QVERIFY(!model.copyMark(1));
    // The song's other row is repainted as well.
    QCOMPARE(changed.size(), 1);
    // The single dataChanged range must reach from a row at or above row 2 to a row at or below
    // it, so it covers row 2.
    QVERIFY(changed.first().at(0).toModelIndex().row() <= 2 && changed.first().at(1).toModelIndex().row() >= 2);
  }

  void marksOfManyRows() {
    songs_ = {makeSong({"t0", "Rock", "A", "", 1}), makeSong({"t1", "rock", "A", "", 1}),
              makeSong({"t2", "Rock", "B", "", 1}), makeSong({"t3", "", "B", "", 1})};
    M model(songs_, catalogue_);
    // Song 2 is left out of the rows, so no mark made through the model may reach it.
    model.setRows({0, 1, 3});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Matching is exact and case-sensitive: "Rock" marks song 0 but not song 1's "rock".
    model.setCopyMarkWhere(M::col_str_artist, QStringLiteral("Rock"), true);
    QVERIFY(songs_[0].ToCopy);
    QVERIFY(!songs_[1].ToCopy);
    QVERIFY(!songs_[2].ToCopy);  // not shown
    // An empty value matches the song with no artist, song 3.
    model.setCopyMarkWhere(M::col_str_artist, QString(), true);
    QVERIFY(songs_[3].ToCopy);
    // setCopyMarkOfAllRows acts only on the rows shown, so song 2 stays unmarked either way.
    model.setCopyMarkOfAllRows(false);
    QVERIFY(!songs_[0].ToCopy && !songs_[3].ToCopy);
    model.setCopyMarkOfAllRows(true);
    QVERIFY(songs_[1].ToCopy);
    QVERIFY(!songs_[2].ToCopy);
    // Each of the four calls above emits one dataChanged.
    QCOMPARE(changed.size(), 4);
  }

  void modelConsistency() {
    songs_ = syntheticLibrary(60);
    M model(songs_, catalogue_);
    // The tester checks the model's signals and index rules after every change, and reports a
    // broken rule as a QtTest failure. The steps below drive the model through fills, every
    // sortable column, marks, duplicate rows and clear.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.FillSongGrid(false);
    // Clicks every column except Nr. once, each sorting by that column descending.
    for (int c = 1; c < M::ColumnCount; ++c) model.headerClicked(c);
    model.headerClicked(M::col_str_artist);
    model.setCopyMark(3, true);
    model.setCopiedMark(4, true);
    // setCopiedMark writes through to row 4's source song.
    QVERIFY(songs_[model.sourceIndex(4)].Copied);
    model.setRows({5, 5, 1, 0});
    model.setCopyMark(0, true);
    model.setCopyMarkOfAllRows(true);
    model.marksChangedExternally();
    model.FillSongGrid(true);
    model.clear();
    model.marksChangedExternally();
  }

 private:
  // Loaded once in initTestCase and shared by every model built here.
  Catalogue catalogue_;
  // The table that the models read and write. Each test fills it anew, and it outlives every model
  // it backs.
  SongTable songs_;
};

// QTEST_GUILESS_MAIN runs the tests with a QCoreApplication, since no widget is built.
QTEST_GUILESS_MAIN(TestSongGridModel)
#include "tst_songgridmodel.moc"
