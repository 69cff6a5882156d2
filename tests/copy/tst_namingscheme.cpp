/*
 * Tests the naming scheme that turns a song's tags into a file path under a target folder. It
 * covers format expansion, the default scheme, path cleaning for the Windows and POSIX flavours,
 * the length limit with its "Other" fallback, numbered unique names, and recognising a copy
 * already on disk by size, write time or sound. Each test builds songs from the example song
 * through songWith, places them in songs_, and asks a fresh NamingScheme over the shared log,
 * settings and song table for a path by song index. init() replaces the temporary folder and the
 * log and resets settings and songs before every test, so no row sees another row's files or
 * settings.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <memory>

#include "browser/songgridmodel.h"
#include "copy/namingscheme.h"
#include "core/catalogue.h"
#include "core/log.h"
#include "core/settings.h"
#include "itunes/localtagwriter.h"
#include "platform/safecopy.h"
#include "support/audiofiles.h"
#include "support/englishcatalogue.h"
#include "support/scratchvolume.h"

// Lets PathFlavour serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(PathFlavour)

namespace {

// Fields are given as "Field=value" pairs over the example song, so a row shows only what it changes.
TSingleSongInfo songWith(const QStringList& changes) {
  // CDNr is forced to "0" after taking the example song, so every row has no disc unless it sets
  // CDNr itself; this is why "%D" expands to nothing in the "disc 0" row.
  TSingleSongInfo song = makeExampleSong();
  song.CDNr = QStringLiteral("0");
  for (const QString& change : changes) {
    // Only the first "=" splits a change, so a value may itself contain "=", e.g. "Title=a=b" sets
    // the title to "a=b"; "Artist=" sets an empty artist.
    const qsizetype eq = change.indexOf(u'=');
    const QString field = change.left(eq);
    const QString value = change.mid(eq + 1);
    // Any field name not listed here stops the whole test run through qFatal, so a misspelt field
    // in a data row cannot pass unnoticed.
    if (field == u"Title")
      song.Title = value;
    else if (field == u"Artist")
      song.Artist = value;
    else if (field == u"Album")
      song.Album = value;
    else if (field == u"TrackNr")
      song.TrackNr = value;
    else if (field == u"CDNr")
      song.CDNr = value;
    else if (field == u"Year")
      song.Year = value;
    else if (field == u"Genre")
      song.Genre = value;
    else if (field == u"Comment")
      song.Comment = value;
    else if (field == u"FileName")
      song.FileName = value;
    else if (field == u"Length")
      song.Length = value;
    else if (field == u"SizeMB")
      song.SizeMB = value;
    else if (field == u"Bitrate")
      song.Bitrate = value;
    else
      qFatal("unknown field %s", qPrintable(field));
  }
  // The song is returned by value; callers then set iPodFile, ToCopy and the like on their own
  // copy.
  return song;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
  // Parent folders are created first, so one call can write a nested path such as
  // "ipod/F00/ABCD.mp3" into an empty temporary folder.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  // Succeeds only when the file opens and every byte is written; an empty array writes 0 of 0
  // bytes and counts as success, which fileFacts relies on for its empty file.
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

std::filesystem::path fsPath(const QString& path) {
  // Goes through QFile::encodeName so std::filesystem sees the same bytes Qt uses for the name,
  // and non-ASCII names reach the same file.
  return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// Sets b's last-write time to a's plus offset, to the file system's full resolution.
bool copyWriteTime(const QString& a, const QString& b, std::chrono::nanoseconds offset) {
  // Uses std::filesystem's file clock instead of QFileInfo so offsets below a millisecond survive;
  // an offset of microseconds(1) leaves b one microsecond after a.
  std::error_code error;
  const auto time = std::filesystem::last_write_time(fsPath(a), error);
  // A missing or unreadable a returns false without touching b.
  if (error) return false;
  std::filesystem::last_write_time(fsPath(b), time + offset, error);
  // False if b cannot be stamped, for instance when b does not exist.
  return !error;
}

}  // namespace

// QTest runs the private slots as test functions, in declaration order, calling init() before each
// one and, for data-driven tests, before each data row.
class TestNamingScheme : public QObject {
  Q_OBJECT

 private slots:
  // Gives every test and every data row a new temporary folder, log, settings and song table.
  void init();

  void expandSchemeFormat_data();
  void expandSchemeFormat();
  void defaultSchemePath_data();
  void defaultSchemePath();
  void buildTargetPath_data();
  void buildTargetPath();
  void emptyFormatTakesItsPreset();
  void emptyFileNameIsSkippedWithoutError_data();
  void emptyFileNameIsSkippedWithoutError();
  void emptyIpodFileNameNeverNamesTheFolder();
  void numberedNameInADriveRoot();
  void cleanTargetPath_data();
  void cleanTargetPath();
  void lengthLimit_data();
  void lengthLimit();
  void pathThatCannotBeCleanedFallsBackToOther();
  void makeUniqueFileName_data();
  void makeUniqueFileName();
  void fileFacts();
  void alreadyPresent_data();
  void alreadyPresent();
  void alreadyCopiedMarksTheGridRow();
  void aCopyTheLibraryTaggedIsAlreadyCopied_data();
  void aCopyTheLibraryTaggedIsAlreadyCopied();
  void previewHasNoEffect();
  void songFieldsStayInsideTheTarget_data();
  void songFieldsStayInsideTheTarget();
  void songIsFoundUnderItsNumberedNames_data();
  void songIsFoundUnderItsNumberedNames();
  void namesAreCutToWhatTheDiskHolds_data();
  void namesAreCutToWhatTheDiskHolds();
  void copyOnADiskThatKeepsSecondsIsFound();

 private:
  // Constructs a new scheme over the members on each call; it refers to the log, settings and
  // songs, which stay alive for the whole test. When a grid is passed, the scheme also updates
  // that grid's copy marks.
  std::unique_ptr<NamingScheme> scheme(PathFlavour flavour, SongGridModel* grid = nullptr) {
    return std::make_unique<NamingScheme>(englishCatalogue(), *log_, settings_, songs_, flavour, grid);
  }
  // The folder format uses "\" to separate levels for both flavours; the POSIX rows show it
  // turning into "/".
  void useCustom(const QString& folders, const QString& names) {
    settings_.UseFilenameSchemeDefault = false;
    settings_.FilenameSchemeFoldersFormat = folders;
    settings_.FilenameSchemeFilenamesFormat = names;
  }

  // The example song with its iPod file written into the temporary folder, checked to copy.
  TSingleSongInfo songOnDisk(const QStringList& changes, const QByteArray& bytes = "music");

  // Held by pointer so init() can swap in a new folder; the old QTemporaryDir deletes its files
  // when it is destroyed.
  std::unique_ptr<QTemporaryDir> dir_;
  // Writes into the temporary folder; tests compare lines() to the exact messages the scheme logs.
  std::unique_ptr<Log> log_;
  SettingsValues settings_;
  // The scheme looks songs up by index in this table and writes PCFile, Copied and ToCopy back
  // into it, which the tests then read.
  SongTable songs_;
};

TSingleSongInfo TestNamingScheme::songOnDisk(const QStringList& changes, const QByteArray& bytes) {
  TSingleSongInfo song = songWith(changes);
  // Every call uses the same iPod path, so two songs made here in one test would share one file.
  song.iPodFile = dir_->filePath(QStringLiteral("ipod/F00/ABCD.mp3"));
  song.ToCopy = true;
  // qFatal rather than QVERIFY, since QVERIFY returns from the function and cannot be used in a
  // helper that returns a value.
  if (!writeFile(song.iPodFile, bytes)) qFatal("cannot write the iPod file");
  return song;
}

void TestNamingScheme::init() {
  // A new folder per test keeps files from earlier rows from being found as copies already
  // present.
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
  // The log file lives in the fresh folder, so lines() starts empty in each test.
  log_ = std::make_unique<Log>(englishCatalogue(), dir_->filePath(QStringLiteral("songlift4.log")));
  settings_ = SettingsValues{};
  songs_.clear();
}

// Rows give a format, field changes to the example song, and the exact text expected after
// expansion.
void TestNamingScheme::expandSchemeFormat_data() {
  QTest::addColumn<QString>("format");
  QTest::addColumn<QStringList>("song");
  QTest::addColumn<QString>("expected");
  const QString title = QStringLiteral("Drift (feat. Tollan)");
  // A "\" in the format passes through as text; expansion alone makes no folders.
  QTest::newRow("artist album") << "%A\\%U" << QStringList{} << "Glasswing\\Lanterns";
  // The example song's track number is padded to two digits, giving "05".
  QTest::newRow("track pads one digit") << "%T %S" << QStringList{} << "05 " + title;
  // Track 0 expands to nothing, but the blank that follows it in the format stays.
  QTest::newRow("track 0 is nothing") << "%T %S" << QStringList{"TrackNr=0"} << " " + title;
  QTest::newRow("two-digit track") << "%T" << QStringList{"TrackNr=12"} << "12";
  // The disc number is padded to two digits like the track: "1" gives "01".
  QTest::newRow("disc pads like track") << "%D - %T" << QStringList{"CDNr=1"} << "01 - 05";
  QTest::newRow("disc 0") << "%D|%T" << QStringList{} << "|05";
  // An empty artist, album, title or genre expands to a placeholder text from the English
  // catalogue.
  QTest::newRow("empty artist") << "%A" << QStringList{"Artist="} << "Unknown Artist";
  QTest::newRow("empty album") << "%U" << QStringList{"Album="} << "Unknown Album";
  QTest::newRow("empty title") << "%S" << QStringList{"Title="} << "Unknown Songname";
  QTest::newRow("empty genre") << "%G" << QStringList{"Genre="} << "Unknown Genre";
  QTest::newRow("year") << "%Y" << QStringList{} << "1999";
  // Year 0 expands to nothing, leaving "[]".
  QTest::newRow("year 0") << "[%Y]" << QStringList{"Year=0"} << "[]";
  QTest::newRow("bitrate comment") << "%B %C" << QStringList{} << "225 This is a comment";
  // An empty comment gets no placeholder, unlike artist or title.
  QTest::newRow("empty comment") << "%C." << QStringList{"Comment="} << ".";
  // "%L" prefixes the length with "Length " and shows each ":" as ",", so "1:02:09" becomes
  // "1,02,09".
  QTest::newRow("length") << "%L" << QStringList{} << "Length 4,58";
  QTest::newRow("long length") << "%L" << QStringList{"Length=1:02:09"} << "Length 1,02,09";
  QTest::newRow("size") << "%Z" << QStringList{} << "(8,10 MB)";
  // "%O" is the iPod file name without its extension, with or without one in FileName, as the next
  // row shows.
  QTest::newRow("ipod name") << "%O" << QStringList{} << "ABCD";
  QTest::newRow("ipod name without extension") << "%O" << QStringList{"FileName=ABCD"} << "ABCD";
  // Lower-case variable letters expand exactly like the upper-case ones.
  QTest::newRow("lower case letters") << "%a\\%u\\%t %s" << QStringList{} << "Glasswing\\Lanterns\\05 " + title;
  // An unknown variable stays literally, percent sign included, and the variable after it still
  // expands.
  QTest::newRow("unknown variable") << "%X%A" << QStringList{} << "%XGlasswing";
  // "%%" is not an escape: both signs remain.
  QTest::newRow("double percent") << "100%%" << QStringList{} << "100%%";
  // A percent takes the next character even when that is a percent, so the trailing "%A" here is
  // never expanded.
  QTest::newRow("percent before variable letter") << "%%A" << QStringList{} << "%%A";
  QTest::newRow("trailing percent") << "%A%" << QStringList{} << "Glasswing%";
  QTest::newRow("no variables") << "plain" << QStringList{} << "plain";
  QTest::newRow("empty format") << "" << QStringList{} << "";
  // A "\" inside a field is kept; once the path is split it makes an extra folder level.
  QTest::newRow("backslash in a field makes a level") << "%A" << QStringList{"Artist=AC\\DC"} << "AC\\DC";
  // Field values are inserted once and never scanned again, so "%Artist" in a title stays as it
  // is.
  QTest::newRow("field with percent is not expanded again") << "%S" << QStringList{"Title=50%Artist"} << "50%Artist";
}

void TestNamingScheme::expandSchemeFormat() {
  QFETCH(QString, format);
  QFETCH(QStringList, song);
  QFETCH(QString, expected);
  // Expansion is pure text work, so the flavour makes no difference to these rows.
  QCOMPARE(scheme(PathFlavour::Windows)->ExpandSchemeFormat(format, songWith(song)), expected);
  // No row causes expansion to log anything.
  QVERIFY(log_->lines().isEmpty());
}

void TestNamingScheme::defaultSchemePath_data() {
  QTest::addColumn<QStringList>("song");
  QTest::addColumn<QString>("expected");
  const QString fifty = QStringLiteral("Thirty-three characters of title and then more of ");
  // Checks the premise behind the "long title cut" row's numbers, so a change to this string fails
  // here first.
  QCOMPARE(fifty.size(), 50);
  QTest::newRow("disc and track") << QStringList{"CDNr=1"} << "Glasswing\\Lanterns\\1-05 Drift (feat. Tollan).mp3";
  QTest::newRow("no disc") << QStringList{"TrackNr=12"} << "Glasswing\\Lanterns\\12 Drift (feat. Tollan).mp3";
  QTest::newRow("disc never padded") << QStringList{"CDNr=2", "TrackNr=12"}
                                     << "Glasswing\\Lanterns\\2-12 Drift (feat. Tollan).mp3";
  // Without a track number the disc is dropped too, and no prefix is added.
  QTest::newRow("no track ignores disc") << QStringList{"CDNr=2", "TrackNr=0"}
                                         << "Glasswing\\Lanterns\\Drift (feat. Tollan).mp3";
  // An empty artist adds no folder at all, unlike "%A" in a custom scheme, which gives the
  // placeholder.
  QTest::newRow("empty artist adds no folder") << QStringList{"Artist="} << "Lanterns\\05 Drift (feat. Tollan).mp3";
  QTest::newRow("no artist or album") << QStringList{"Artist=", "Album="} << "05 Drift (feat. Tollan).mp3";
  // "12 " plus the title is cut to 36 characters, and the blank it then ends in goes.
  QTest::newRow("long title cut") << QStringList{"TrackNr=12", "Title=" + fifty}
                                  << "Glasswing\\Lanterns\\12 Thirty-three characters of title.mp3";
  // Folder names are cut to 40 characters: 45 letters keep 40.
  QTest::newRow("long artist cut to 40") << QStringList{"Artist=" + QString(45, u'a')}
                                         << QString(40, u'a') + "\\Lanterns\\05 Drift (feat. Tollan).mp3";
  // Trailing blanks and tabs of folder names are removed.
  QTest::newRow("trailing blanks of folders")
      << QStringList{"Artist=Glasswing  \t", "Album=Lanterns "} << "Glasswing\\Lanterns\\05 Drift (feat. Tollan).mp3";
  // A leading dot or blank of a folder name becomes "_".
  QTest::newRow("leading dot and blank of folders")
      << QStringList{"Artist=.hidden", "Album= spaced"} << "_hidden\\_spaced\\05 Drift (feat. Tollan).mp3";
  // With no title, the iPod file name without its extension takes the title's place.
  QTest::newRow("no title takes the ipod name") << QStringList{"Title="} << "Glasswing\\Lanterns\\05 ABCD.mp3";
  QTest::newRow("leading dot of the name")
      << QStringList{"TrackNr=0", "Title=.dots"} << "Glasswing\\Lanterns\\_dots.mp3";
  // The acute accent U+00B4 becomes "_" in folder names and in file names.
  QTest::newRow("acute accent") << QStringList{"Artist=Rock\u00B4n", "Title=Don\u00B4t"}
                                << "Rock_n\\Lanterns\\05 Don_t.mp3";
  // With no extension in the iPod file name, the copy gets none either.
  QTest::newRow("no extension") << QStringList{"FileName=ABCD"} << "Glasswing\\Lanterns\\05 Drift (feat. Tollan)";
  // "12 " leaves 33 units for the title; a character that would be split there goes whole.
  const QString emoji = QStringLiteral("\U0001F600");
  // 32 letters plus the emoji's two UTF-16 units make 34, more than the 33 allowed, so the whole
  // emoji goes, and everything after it goes as well.
  QTest::newRow("emoji at the title's cut") << QStringList{"TrackNr=12", "Title=" + QString(32, u'a') + emoji + "bbb"}
                                            << "Glasswing\\Lanterns\\12 " + QString(32, u'a') + ".mp3";
  // 31 letters plus two units make exactly 33, so the emoji is kept whole.
  QTest::newRow("emoji just inside the cut") << QStringList{"TrackNr=12", "Title=" + QString(31, u'a') + emoji + "bbb"}
                                             << "Glasswing\\Lanterns\\12 " + QString(31, u'a') + emoji + ".mp3";
  // The "e" would be the 33rd unit, but its combining accent would be cut off, so both are dropped
  // and the title ends after 32 letters.
  QTest::newRow("accent combining at the title's cut")
      << QStringList{"TrackNr=12", "Title=" + QString(32, u'a') + QStringLiteral("e\u0301xyz")}
      << "Glasswing\\Lanterns\\12 " + QString(32, u'a') + ".mp3";
  // 39 letters plus two units make 41, over the folder's 40, so the emoji goes and 39 letters
  // remain.
  QTest::newRow("emoji at the artist's cut") << QStringList{"Artist=" + QString(39, u'a') + emoji}
                                             << QString(39, u'a') + "\\Lanterns\\05 Drift (feat. Tollan).mp3";
  // The number prefix is never cut, even at 43 characters; the title is what gives way, so here it
  // vanishes and the name is just the prefix and the extension.
  QTest::newRow("overlong disc leaves no room for the title")
      << QStringList{"CDNr=" + QString(40, u'9')} << "Glasswing\\Lanterns\\" + QString(40, u'9') + "-05.mp3";
}

void TestNamingScheme::defaultSchemePath() {
  QFETCH(QStringList, song);
  QFETCH(QString, expected);
  // The default scheme returns a relative path with "\" separators, without the target folder.
  QCOMPARE(scheme(PathFlavour::Windows)->BuildDefaultSchemePath(songWith(song)), expected);
}

// Rows vary flavour, default or custom scheme, folder and name formats, song fields, target folder
// and preview, and give the full path expected or empty for a refused one.
void TestNamingScheme::buildTargetPath_data() {
  QTest::addColumn<PathFlavour>("flavour");
  QTest::addColumn<bool>("useDefault");
  QTest::addColumn<QString>("folders");
  QTest::addColumn<QString>("names");
  QTest::addColumn<QStringList>("song");
  QTest::addColumn<QString>("target");
  QTest::addColumn<bool>("preview");
  QTest::addColumn<QString>("expected");
  const auto win = PathFlavour::Windows;
  const auto posix = PathFlavour::Posix;
  // A drive that need not exist: these rows only build text and touch no files.
  const QString target = QStringLiteral("X:\\Target Folder");
  QTest::newRow("custom artist album") << win << false << "%A\\%U"
                                       << "%T %S" << QStringList{} << target << false
                                       << "X:\\Target Folder\\Glasswing\\Lanterns\\05 Drift (feat. Tollan).mp3";
  // A trailing separator on the target is not doubled.
  QTest::newRow("target with separator") << win << false << "%A\\%U"
                                         << "%T %S" << QStringList{} << target + "\\" << false
                                         << "X:\\Target Folder\\Glasswing\\Lanterns\\05 Drift (feat. Tollan).mp3";
  // With the default scheme the custom formats are ignored, and they are empty here anyway.
  QTest::newRow("default scheme") << win << true << ""
                                  << "" << QStringList{"CDNr=1"} << target << false
                                  << "X:\\Target Folder\\Glasswing\\Lanterns\\1-05 Drift (feat. Tollan).mp3";
  // An empty folder format with folder type 4 places the file directly in the target.
  QTest::newRow("no folders") << win << false << ""
                              << "%T - %S" << QStringList{} << target << false
                              << "X:\\Target Folder\\05 - Drift (feat. Tollan).mp3";
  QTest::newRow("genre artist album") << win << false << "%G\\%A\\%U"
                                      << "%A - %S" << QStringList{} << target << false
                                      << "X:\\Target Folder\\Rock\\Glasswing\\Lanterns\\Glasswing - Drift (feat. "
                                         "Tollan).mp3";
  // A preview returns the name as expanded, leading blank included.
  QTest::newRow("track 0 previewed keeps the blank")
      << win << false << "%A\\%U"
      << "%T %S" << QStringList{"TrackNr=0"} << target << true
      << "X:\\Target Folder\\Glasswing\\Lanterns\\ Drift (feat. Tollan).mp3";
  // "/", ":" and "?" in the title become "_", and the album folder's trailing blank becomes "_"
  // too.
  QTest::newRow("forbidden characters cleaned") << win << false << "%A\\%U"
                                                << "%S" << QStringList{"Title=Now/Then: Live?", "Album=Vol. "} << target
                                                << false << "X:\\Target Folder\\Glasswing\\Vol._\\Now_Then_ Live_.mp3";
  // A preview returns the raw text, forbidden characters and trailing blank included; the body
  // also checks that PCFile stays empty.
  QTest::newRow("preview is not cleaned") << win << false << "%A\\%U"
                                          << "%S" << QStringList{"Title=Now/Then: Live?", "Album=Vol. "} << target
                                          << true << "X:\\Target Folder\\Glasswing\\Vol. \\Now/Then: Live?.mp3";
  // Without an extension the name itself ends in the dot, which is replaced.
  QTest::newRow("name without extension ending in a dot")
      << win << false << ""
      << "%S" << QStringList{"Title=Etc.", "FileName=ABCD"} << target << false << "X:\\Target Folder\\Etc_";
  // A network share target is refused, and so is the fallback under it, so the result is empty.
  QTest::newRow("network share refused, other also refused")
      << win << false << "%A"
      << "%S" << QStringList{} << "\\\\server\\share\\Music" << false << "";
  // On POSIX the "\" of the formats becomes "/".
  QTest::newRow("posix") << posix << false << "%A\\%U"
                         << "%T %S" << QStringList{} << "/home/u/Music" << false
                         << "/home/u/Music/Glasswing/Lanterns/05 Drift (feat. Tollan).mp3";
  QTest::newRow("posix default scheme") << posix << true << ""
                                        << "" << QStringList{"CDNr=1"} << "/home/u/Music/" << false
                                        << "/home/u/Music/Glasswing/Lanterns/1-05 Drift (feat. Tollan).mp3";
  // A "/" inside a field is cleaned to "_" on POSIX, so a tag cannot add a folder through it.
  QTest::newRow("posix slash in a field never makes a folder")
      << posix << false << "%A\\%U"
      << "%S" << QStringList{"Artist=AC/DC", "Title=Now/Then: Live?"} << "/m" << false
      << "/m/AC_DC/Lanterns/Now_Then_ Live_.mp3";
  // A "\" inside a field does split on POSIX, because expansion comes before the split into
  // levels.
  QTest::newRow("posix backslash in a field makes a level")
      << posix << false << "%A"
      << "%S" << QStringList{"Artist=AC\\DC"} << "/m" << false << "/m/AC/DC/Drift (feat. Tollan).mp3";
  QTest::newRow("posix preview joins with slashes")
      << posix << false << "%A\\%U"
      << "%S" << QStringList{"Album=Vol. "} << "/m" << true << "/m/Glasswing/Vol. /Drift (feat. Tollan).mp3";
  // A target that is not absolute is refused on POSIX.
  QTest::newRow("posix relative target refused") << posix << false << "%A"
                                                 << "%S" << QStringList{} << "Music" << false << "";
}

void TestNamingScheme::buildTargetPath() {
  QFETCH(PathFlavour, flavour);
  QFETCH(bool, useDefault);
  QFETCH(QString, folders);
  QFETCH(QString, names);
  QFETCH(QStringList, song);
  QFETCH(QString, target);
  QFETCH(bool, preview);
  QFETCH(QString, expected);
  if (useDefault)
    settings_.UseFilenameSchemeDefault = true;
  else
    useCustom(folders, names);
  // Without this, an empty folder format could be replaced by a preset, as
  // emptyFormatTakesItsPreset shows.
  settings_.FilenameSchemeFoldersType = 4;  // "None": an empty folder format stays empty
  songs_ = {songWith(song)};
  // Index 0 addresses the only song in songs_.
  QCOMPARE(scheme(flavour)->BuildTargetPath(0, target, preview), expected);
  // A real build stores its result in PCFile, and a refused one stores an empty string; a preview
  // leaves PCFile empty.
  QCOMPARE(songs_[0].PCFile, preview ? QString() : expected);
  // Nothing exists at these targets, so no song is taken as already copied.
  QVERIFY(!songs_[0].Copied);
}

void TestNamingScheme::emptyFormatTakesItsPreset() {
  useCustom(QString(), QString());
  // The checks at the end of this test show which preset formats these two type numbers select.
  settings_.FilenameSchemeFoldersType = 2;
  settings_.FilenameSchemeFilenamesType = 4;
  songs_ = {songWith({})};
  // Empty custom formats are filled from their presets even for a preview.
  QCOMPARE(scheme(PathFlavour::Windows)->BuildTargetPath(0, QStringLiteral("X:\\T"), true),
           QStringLiteral("X:\\T\\Rock\\Glasswing\\Lanterns\\Glasswing - Lanterns - Drift (feat. Tollan).mp3"));
  // The presets are written back into the settings, not only used for this one path.
  QCOMPARE(settings_.FilenameSchemeFoldersFormat, QStringLiteral("%G\\%A\\%U"));
  QCOMPARE(settings_.FilenameSchemeFilenamesFormat, QStringLiteral("%A - %U - %S"));
}

void TestNamingScheme::emptyFileNameIsSkippedWithoutError_data() {
  QTest::addColumn<bool>("useDefault");
  QTest::addColumn<QStringList>("song");
  QTest::addColumn<QString>("fileField");
  // "%Y" with year 0 makes an empty name; fileField is what the log's "File:" part shows, the iPod
  // file name.
  QTest::newRow("custom name empty") << false << QStringList{"Year=0"} << "ABCD.mp3";
  // No title and no file name on the iPod: the default scheme would name only the album folder.
  QTest::newRow("default name empty") << true << QStringList{"Title=", "FileName=", "TrackNr=0"} << "";
}

// Both rows must skip the song, log three lines and count no error.
void TestNamingScheme::emptyFileNameIsSkippedWithoutError() {
  QFETCH(bool, useDefault);
  QFETCH(QStringList, song);
  QFETCH(QString, fileField);
  if (!useDefault) useCustom(QStringLiteral("%A"), QStringLiteral("%Y"));
  songs_ = {songWith(song)};
  auto naming = scheme(PathFlavour::Windows);
  // An empty name gives an empty result rather than a path to the folder itself.
  QCOMPARE(naming->BuildTargetPath(0, QStringLiteral("X:\\T"), false), QString());
  const QString title = songs_[0].Title;
  // The log block starts with a line holding one blank, then the song's fields, then the reason.
  QCOMPARE(log_->lines(),
           (QStringList{" ", "Title: " + title + ",  Artist: Glasswing,  Album: Lanterns, File: " + fileField,
                        "Empty filename not allowed. Song is skipped."}));
  // A song skipped for an empty name is not counted as an error.
  QCOMPARE(naming->counts().errors, 0);
  QVERIFY(songs_[0].PCFile.isEmpty());
}

void TestNamingScheme::emptyIpodFileNameNeverNamesTheFolder() {
  // Too long, and the fallback "Other\" plus an empty iPod file name would be the folder itself.
  useCustom(QStringLiteral("%A"), QStringLiteral("%S"));
  // 300 title characters force the fallback, and the empty FileName leaves the fallback with no
  // name of its own.
  songs_ = {songWith({"Title=" + QString(300, u't'), "FileName="})};
  // A value left from before must be cleared when the song is skipped.
  songs_[0].PCFile = QStringLiteral("stale");
  QCOMPARE(scheme(PathFlavour::Windows)->BuildTargetPath(0, QStringLiteral("X:\\T"), false), QString());
  QVERIFY(songs_[0].PCFile.isEmpty());
}

void TestNamingScheme::numberedNameInADriveRoot() {
  // Pure text work for a drive this machine does not have: nothing exists there.
  QCOMPARE(scheme(PathFlavour::Windows)->MakeUniqueFileName(QStringLiteral("X:\\Song.mp3")),
           QStringLiteral("X:\\Song 1.mp3"));
  // The dot in a folder name is not taken for an extension, so " 1" goes at the very end.
  QCOMPARE(scheme(PathFlavour::Windows)->MakeUniqueFileName(QStringLiteral("X:\\Music\\A.B\\Song")),
           QStringLiteral("X:\\Music\\A.B\\Song 1"));
}

// Rows pair an input path with the cleaned path, or with an empty string where the path cannot be
// used at all.
void TestNamingScheme::cleanTargetPath_data() {
  QTest::addColumn<PathFlavour>("flavour");
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("expected");
  const auto win = PathFlavour::Windows;
  const auto posix = PathFlavour::Posix;
  QTest::newRow("unchanged") << win << "X:\\Music\\A\\Song.mp3"
                             << "X:\\Music\\A\\Song.mp3";
  // Each of the eight characters becomes "_", "/" included; only the drive's colon is kept.
  QTest::newRow("eight characters") << win << "X:\\a*b/c:d\\e<f>g?h|i\"j.mp3"
                                    << "X:\\a_b_c_d\\e_f_g_h_i_j.mp3";
  // A folder name may not end in a blank; the last character becomes "_".
  QTest::newRow("trailing blank of a folder") << win << "X:\\Vol. \\S.mp3"
                                              << "X:\\Vol._\\S.mp3";
  QTest::newRow("trailing dot of a folder") << win << "X:\\Etc.\\S.mp3"
                                            << "X:\\Etc_\\S.mp3";
  // Only the final character is replaced, once: "a. ." becomes "a. _", and the inner blank and dot
  // stay.
  QTest::newRow("only the last character, once each") << win << "X:\\a. .\\S.mp3"
                                                      << "X:\\a. _\\S.mp3";
  // In "a. " only the trailing blank is replaced; the dot before it is left.
  QTest::newRow("blank then dot") << win << "X:\\a. \\S.mp3"
                                  << "X:\\a._\\S.mp3";
  // A base name may end in a blank when an extension follows.
  QTest::newRow("base name kept with an extension") << win << "X:\\a\\Song .mp3"
                                                    << "X:\\a\\Song .mp3";
  // Without an extension the name's own last character is checked like a folder's.
  QTest::newRow("base name repaired without one") << win << "X:\\a\\Song."
                                                  << "X:\\a\\Song_";
  QTest::newRow("base name blank without extension") << win << "X:\\a\\Song "
                                                     << "X:\\a\\Song_";
  // Runs of separators collapse to one.
  QTest::newRow("doubled separators dropped") << win << "X:\\\\a\\\\\\b\\S.mp3"
                                              << "X:\\a\\b\\S.mp3";
  // A lower-case drive letter is accepted as it stands.
  QTest::newRow("lower-case drive") << win << "x:\\S.mp3"
                                    << "x:\\S.mp3";
  QTest::newRow("drive root") << win << "X:\\S.mp3"
                              << "X:\\S.mp3";
  // A colon after the dot is still cleaned; it does not make the rest an extension.
  QTest::newRow("colon after the dot ends no extension") << win << "X:\\a.b:c"
                                                         << "X:\\a.b_c";
  // A "/" after the last dot is cleaned like any other.
  QTest::newRow("slash in the extension") << win << "X:\\a\\x./evil"
                                          << "X:\\a\\x._evil";
  // ".." falls under the trailing-dot rule and becomes "._", so no level is climbed.
  QTest::newRow("dot-dot folder") << win << "X:\\a\\..\\S.mp3"
                                  << "X:\\a\\._\\S.mp3";
  // "." becomes "_" by the same rule.
  QTest::newRow("dot folder") << win << "X:\\a\\.\\S.mp3"
                              << "X:\\a\\_\\S.mp3";
  QTest::newRow("dot-dot as a name") << win << "X:\\a\\.."
                                     << "X:\\a\\._";
  QTest::newRow("dot as a name") << win << "X:\\a\\."
                                 << "X:\\a\\_";
  QTest::newRow("name ending in a dot") << win << "X:\\a\\Song.."
                                        << "X:\\a\\Song._";
  // Network shares, relative paths, non-letter drives and non-ASCII drive letters all give an
  // empty string.
  QTest::newRow("network share") << win << "\\\\server\\share\\S.mp3"
                                 << "";
  QTest::newRow("relative") << win << "Music\\S.mp3"
                            << "";
  QTest::newRow("digit drive") << win << "1:\\S.mp3"
                               << "";
  QTest::newRow("non-ascii letter drive") << win << QString::fromUtf16(u"\u00C4:\\S.mp3") << "";
  // An empty path stays empty.
  QTest::newRow("empty") << win << ""
                         << "";
  // Half a character is written to the disk as U+FFFD; the path says so, as the disk will.
  QTest::newRow("broken character") << win << QString::fromUtf16(u"X:\\a\xD83D\\b\xDE00.mp3")
                                    << QString::fromUtf16(u"X:\\a\xFFFD\\b\xFFFD.mp3");
  // On POSIX each lone surrogate becomes U+FFFD, while the valid pair in the file name is kept.
  QTest::newRow("posix broken character") << posix << QString::fromUtf16(u"/m/\xDE00\xD83D/S\xD83D\xDE00.mp3")
                                          << QString::fromUtf16(u"/m/\xFFFD\xFFFD/S\xD83D\xDE00.mp3");
  QTest::newRow("posix unchanged") << posix << "/home/u/A/S.mp3"
                                   << "/home/u/A/S.mp3";
  // POSIX cleaning replaces ":", "?" and "*" but keeps "\" as an ordinary character.
  QTest::newRow("posix characters") << posix << "/m/a:b?\\c*d.mp3"
                                    << "/m/a_b_\\c_d.mp3";
  // The trailing blank and dot rules apply to POSIX folders and names as well.
  QTest::newRow("posix trailing blank and dot") << posix << "/m/Vol. /Etc./S."
                                                << "/m/Vol._/Etc_/S_";
  // Each ".." becomes "._", so the path stays inside "/m".
  QTest::newRow("posix dot-dot") << posix << "/m/../../S.mp3"
                                 << "/m/._/._/S.mp3";
  // Doubled slashes collapse, the leading "//" included.
  QTest::newRow("posix doubled slashes") << posix << "//m///S.mp3"
                                         << "/m/S.mp3";
  QTest::newRow("posix relative") << posix << "m/S.mp3"
                                  << "";
  // A drive path is not absolute on POSIX and is refused.
  QTest::newRow("posix drive letter") << posix << "X:\\m\\S.mp3"
                                      << "";
}

void TestNamingScheme::cleanTargetPath() {
  QFETCH(PathFlavour, flavour);
  QFETCH(QString, path);
  QFETCH(QString, expected);
  // Cleaning is pure text work, so the drive and folders need not exist.
  QCOMPARE(scheme(flavour)->CleanTargetPath(path), expected);
}

void TestNamingScheme::lengthLimit_data() {
  QTest::addColumn<PathFlavour>("flavour");
  QTest::addColumn<QString>("target");
  QTest::addColumn<int>("titleLength");
  QTest::addColumn<QString>("expected");
  QTest::addColumn<int>("errors");
  QTest::addColumn<QStringList>("logLines");
  // With "%S" alone and no folders, the full length is 5 plus the title plus 4.
  const QString target = QStringLiteral("X:\\T\\");  // 5 characters; the name adds the title and ".mp3"
  const QString songLine = QStringLiteral("Title: %1,  Artist: Glasswing,  Album: Lanterns, File: ABCD.mp3");
  const auto win = PathFlavour::Windows;
  // 5 + 245 + 4 = 254 characters: accepted as built.
  QTest::newRow("254 accepted") << win << target << 245 << target + QString(245, u't') + ".mp3" << 0 << QStringList{};
  // 5 + 246 + 4 = 255 characters: too long, so the path falls back to "Other" plus the iPod file
  // name, logged but not counted as an error.
  QTest::newRow("255 falls back") << win << target << 246 << "X:\\T\\Other\\ABCD.mp3" << 0
                                  << QStringList{" ", songLine.arg(QString(246, u't')),
                                                 "--> Created path/filename from songinfos is to long.",
                                                 "--> Change path/filename to: X:\\T\\Other\\ABCD.mp3"};
  // 3 + 240 + 1 = 244 characters of target.
  const QString longTarget = "X:\\" + QString(240, u'f') + "\\";
  // The fallback takes 244 + 6 for "Other\" + 8 for "ABCD.mp3" = 258, also too long: the song is
  // skipped and counted as one error.
  QTest::newRow("fallback too long") << win << longTarget << 20 << "" << 1
                                     << QStringList{" ", songLine.arg(QString(20, u't')),
                                                    "--> Created path/filename from songinfos is to long.",
                                                    "--> Change path/filename to: " + longTarget + "Other\\ABCD.mp3",
                                                    "--> Created path/filename from songinfos is unvalid, song is "
                                                    "skipped."};
  // The fallback folder is shown with this system's separator, as it is written.
  QTest::newRow("posix falls back") << PathFlavour::Posix << "/T/" << 248 << "/T/Other/ABCD.mp3" << 0
                                    << QStringList{" ", songLine.arg(QString(248, u't')),
                                                   "--> Created path/filename from songinfos is to long.",
                                                   "--> Change path/filename to: /T/Other/ABCD.mp3"};
}

void TestNamingScheme::lengthLimit() {
  QFETCH(PathFlavour, flavour);
  QFETCH(QString, target);
  QFETCH(int, titleLength);
  QFETCH(QString, expected);
  QFETCH(int, errors);
  QFETCH(QStringList, logLines);
  // Only the title names the file, so the title length alone sets the path length.
  useCustom(QString(), QStringLiteral("%S"));
  settings_.FilenameSchemeFoldersType = 4;
  songs_ = {songWith({"Title=" + QString(titleLength, u't')})};
  auto naming = scheme(flavour);
  // The returned path, the error count and the log lines must all match the row.
  QCOMPARE(naming->BuildTargetPath(0, target, false), expected);
  QCOMPARE(naming->counts().errors, errors);
  QCOMPARE(log_->lines(), logLines);
}

void TestNamingScheme::pathThatCannotBeCleanedFallsBackToOther() {
  useCustom(QStringLiteral("%A"), QStringLiteral("%S"));
  songs_ = {songWith({})};
  // Unlike the too-long case, the log message says no valid path could be made, and it still shows
  // the fallback that was tried.
  auto naming = scheme(PathFlavour::Windows);
  // A network target makes both the path and its fallback invalid: skipped, but not an error.
  QCOMPARE(naming->BuildTargetPath(0, QStringLiteral("\\\\srv\\share"), false), QString());
  QCOMPARE(log_->lines(), (QStringList{" ",
                                       "Title: Drift (feat. Tollan),  Artist: Glasswing,  Album: Lanterns, File: "
                                       "ABCD.mp3",
                                       "--> could not create a valid path/filename from songinfos.",
                                       "--> Change path/filename to: \\\\srv\\share\\Other\\ABCD.mp3"}));
  // A refused target is not counted as an error.
  QCOMPARE(naming->counts().errors, 0);
}

void TestNamingScheme::makeUniqueFileName_data() {
  QTest::addColumn<QStringList>("existing");  // relative to the folder, a trailing "/" makes a folder
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("expected");
  // Numbering starts at 1, with a blank before the number and in front of the extension.
  QTest::newRow("first number") << QStringList{"Song.mp3"} << "Song.mp3"
                                << "Song 1.mp3";
  QTest::newRow("next free number") << QStringList{"Song.mp3", "Song 1.mp3"} << "Song.mp3"
                                    << "Song 2.mp3";
  // The lowest free number is used, so the gap at 2 is filled.
  QTest::newRow("gap is used") << QStringList{"Song 1.mp3", "Song 3.mp3"} << "Song.mp3"
                               << "Song 2.mp3";
  // Even when nothing exists, the unnumbered name is not returned.
  QTest::newRow("unnumbered never tried") << QStringList{} << "Song.mp3"
                                          << "Song 1.mp3";
  // A folder holding a numbered name makes that number taken.
  QTest::newRow("a folder is taken too") << QStringList{"Song 1.mp3/"} << "Song.mp3"
                                         << "Song 2.mp3";
  QTest::newRow("no extension") << QStringList{"Song 1"} << "Song"
                                << "Song 2";
  // Only the last dot begins the extension: "Vol. 2.mp3" gets " 1" before ".mp3".
  QTest::newRow("dotted base name") << QStringList{} << "Vol. 2.mp3"
                                    << "Vol. 2 1.mp3";
}

void TestNamingScheme::makeUniqueFileName() {
  QFETCH(QStringList, existing);
  QFETCH(QString, name);
  QFETCH(QString, expected);
  // Dots in the folder name make sure the extension comes from the file name and not from the
  // path.
  const QString folder = dir_->filePath(QStringLiteral("dir.with.dots"));
  for (const QString& entry : existing) {
    // A trailing "/" makes a folder, any other entry becomes a one-byte file.
    if (entry.endsWith(u'/'))
      QVERIFY(QDir().mkpath(folder + u'/' + entry));
    else
      QVERIFY(writeFile(folder + u'/' + entry, "x"));
  }
  // POSIX flavour, to match the "/" joined paths built here.
  QCOMPARE(scheme(PathFlavour::Posix)->MakeUniqueFileName(folder + u'/' + name), folder + u'/' + expected);
}

void TestNamingScheme::fileFacts() {
  const QString a = dir_->filePath(QStringLiteral("a.mp3"));
  const QString b = dir_->filePath(QStringLiteral("b.mp3"));
  const QString missing = dir_->filePath(QStringLiteral("missing.mp3"));
  QVERIFY(writeFile(a, "12345"));
  QVERIFY(writeFile(b, ""));
  // The size is the byte count; a missing file, a folder and an empty path all give -1.
  QCOMPARE(GetFileSizeBytes(a), 5);
  QCOMPARE(GetFileSizeBytes(b), 0);
  QCOMPARE(GetFileSizeBytes(missing), -1);
  QCOMPARE(GetFileSizeBytes(dir_->path()), -1);
  QCOMPARE(GetFileSizeBytes(QString()), -1);

  // Offset 0 gives b exactly a's write time.
  QVERIFY(copyWriteTime(a, b, std::chrono::nanoseconds(0)));
  QVERIFY(HaveSameWriteTime(a, b));
  QVERIFY(!HaveSameWriteTime(a, missing));
  // Two missing files are not "the same"; neither is a file compared with a folder.
  QVERIFY(!HaveSameWriteTime(missing, missing));
  QVERIFY(!HaveSameWriteTime(a, dir_->path()));
  // Two seconds apart counts as different.
  QVERIFY(copyWriteTime(a, b, std::chrono::seconds(2)));
  QVERIFY(!HaveSameWriteTime(a, b));
  // Below a millisecond, where QFileInfo would call the times equal.
  QVERIFY(copyWriteTime(a, b, std::chrono::microseconds(1)));
  std::error_code error;
  // If the file system rounded the microsecond away, the check below would prove nothing, so the
  // test is skipped instead.
  if (std::filesystem::last_write_time(fsPath(a), error) == std::filesystem::last_write_time(fsPath(b), error))
    QSKIP("the file system keeps no sub-millisecond times");
  QVERIFY(!HaveSameWriteTime(a, b));
}

// Each row puts a file at the song's target before the build and states the name the song should
// get.
void TestNamingScheme::alreadyPresent_data() {
  QTest::addColumn<QByteArray>("present");  // the content of the file already at the target
  QTest::addColumn<int>("timeOffsetMs");
  QTest::addColumn<bool>("numberedOneTaken");
  QTest::addColumn<QString>("expectedName");  // empty: the song counts as copied
  // Same size and same write time: the file is taken as the song's copy.
  QTest::newRow("identical copy") << QByteArray("music") << 0 << false << "";
  // The same bytes with a write time two seconds off count as another file, so the song gets a
  // numbered name.
  QTest::newRow("other write time") << QByteArray("music") << 2000 << false << "05 Drift (feat. Tollan) 1.mp3";
  QTest::newRow("other size") << QByteArray("musics") << 0 << false << "05 Drift (feat. Tollan) 1.mp3";
  // With " 1" taken as well, the next number, 2, is used.
  QTest::newRow("numbered one taken too") << QByteArray("others") << 0 << true << "05 Drift (feat. Tollan) 2.mp3";
}

void TestNamingScheme::alreadyPresent() {
  QFETCH(QByteArray, present);
  QFETCH(int, timeOffsetMs);
  QFETCH(bool, numberedOneTaken);
  QFETCH(QString, expectedName);
  const QString ipodFile = dir_->filePath(QStringLiteral("ipod/F00/ABCD.mp3"));
  const QString target = dir_->filePath(QStringLiteral("target"));
  const QString folder = target + QStringLiteral("/Glasswing/Lanterns/");
  const QString existing = folder + QStringLiteral("05 Drift (feat. Tollan).mp3");
  QVERIFY(writeFile(ipodFile, "music"));
  QVERIFY(writeFile(existing, present));
  // The file at the target gets the iPod file's write time plus the row's offset.
  QVERIFY(copyWriteTime(ipodFile, existing, std::chrono::milliseconds(timeOffsetMs)));
  if (numberedOneTaken) QVERIFY(writeFile(folder + QStringLiteral("05 Drift (feat. Tollan) 1.mp3"), "x"));
  TSingleSongInfo song = songWith({});
  song.iPodFile = ipodFile;
  song.ToCopy = true;
  songs_ = {song};

  // POSIX flavour, since the temporary folder is a real local path.
  auto naming = scheme(PathFlavour::Posix);
  const QString result = naming->BuildTargetPath(0, target, false);
  const bool copied = expectedName.isEmpty();
  QCOMPARE(result, copied ? QString() : folder + expectedName);
  // When already copied, PCFile points at the file found; otherwise at the numbered name returned.
  QCOMPARE(songs_[0].PCFile, copied ? existing : folder + expectedName);
  QCOMPARE(songs_[0].Copied, copied);
  // A song found already copied is no longer marked to copy.
  QCOMPARE(songs_[0].ToCopy, !copied);
  // Only a song found on disk adds to the count of those already present.
  QCOMPARE(naming->counts().alreadyPresent, copied ? 1 : 0);
  QCOMPARE(naming->counts().errors, 0);
  // Recognising or numbering logs nothing.
  QVERIFY(log_->lines().isEmpty());
}

void TestNamingScheme::alreadyCopiedMarksTheGridRow() {
  const QString ipodFile = dir_->filePath(QStringLiteral("ABCD.mp3"));
  const QString target = dir_->filePath(QStringLiteral("target"));
  QVERIFY(writeFile(ipodFile, "music"));
  // Only the second song's target exists, with the iPod file's bytes and write time.
  QVERIFY(writeFile(target + QStringLiteral("/Glasswing/Lanterns/05 Title.mp3"), "music"));
  QVERIFY(copyWriteTime(ipodFile, target + QStringLiteral("/Glasswing/Lanterns/05 Title.mp3"), {}));
  TSingleSongInfo other = songWith({"Title=Other"});
  TSingleSongInfo song = songWith({"Title=Title"});
  // The first song keeps the example song's iPod file, which nothing here creates.
  other.ToCopy = song.ToCopy = true;
  song.iPodFile = ipodFile;
  songs_ = {other, song};
  SongGridModel grid(songs_, englishCatalogue());
  grid.setRows({1, 0});  // row 0 shows song 1
  auto naming = scheme(PathFlavour::Posix, &grid);
  // Song index 1 is built, with 0 as the extra argument, the grid row that shows it; the checks
  // below find that row, and only it, moved from copy to copied.
  QCOMPARE(naming->BuildTargetPath(1, target, false, 0), QString());
  QVERIFY(grid.copiedMark(0));
  QVERIFY(!grid.copyMark(0));
  QVERIFY(!grid.copiedMark(1));
  QVERIFY(grid.copyMark(1));
}

void TestNamingScheme::aCopyTheLibraryTaggedIsAlreadyCopied_data() {
  QTest::addColumn<QString>("extension");
  QTest::addColumn<bool>("sameSound");
  // One row per format with matching sound, and one MP3 whose sound differs but whose time
  // matches.
  QTest::newRow("MP3") << "mp3" << true;
  QTest::newRow("M4A") << "m4a" << true;
  QTest::newRow("MP3 with other sound") << "mp3" << false;
}

// The library writes ratings and play counts into its copies: the copy grows but keeps the iPod
// file's write time and its sound, and is still the song's copy.
void TestNamingScheme::aCopyTheLibraryTaggedIsAlreadyCopied() {
  // Each row decides whether the file at the target holds the iPod file's sound or another one.
  QFETCH(QString, extension);
  QFETCH(bool, sameSound);
  const QString ipodFile = dir_->filePath(QStringLiteral("ipod/F00/ABCD.") + extension);
  const QString target = dir_->filePath(QStringLiteral("target"));
  const QString folder = target + QStringLiteral("/Glasswing/Lanterns/");
  const QString existing = folder + QStringLiteral("05 Drift (feat. Tollan).") + extension;
  // A positive result is taken as success.
  QVERIFY(writeBareAudioFile(ipodFile, QString()) > 0);
  QVERIFY(QDir().mkpath(folder));
  if (sameSound) {
    // The check after tagging requires this copy to keep the iPod file's write time.
    QVERIFY(copyFileSafely(ipodFile, existing).copied());
  } else {
    // Different sound, then the iPod file's write time, so afterwards only the sound tells the two
    // apart.
    QVERIFY(writeTaggedAudioFile(existing, AudioTags{QStringLiteral("Drift")}, 3000) > 0);
    QVERIFY(copyWriteTime(ipodFile, existing, {}));
  }
  // Writes the library's user data tags, which changes the copy's size.
  QCOMPARE(writeUserDataTags(existing, {80, 4}), TagWriteResult::Written);
  // Preconditions: the sizes differ and the times match, so only a comparison of the sound can
  // decide.
  QVERIFY(GetFileSizeBytes(existing) != GetFileSizeBytes(ipodFile));
  QVERIFY(HaveSameWriteTime(existing, ipodFile));
  TSingleSongInfo song = songWith({QStringLiteral("FileName=ABCD.") + extension});
  song.iPodFile = ipodFile;
  song.ToCopy = true;
  songs_ = {song};

  auto naming = scheme(PathFlavour::Posix);
  const QString result = naming->BuildTargetPath(0, target, false);
  // A different sound means another song's file, so this song takes the numbered name.
  QCOMPARE(result, sameSound ? QString() : folder + QStringLiteral("05 Drift (feat. Tollan) 1.") + extension);
  QCOMPARE(songs_[0].Copied, sameSound);
  QCOMPARE(naming->counts().alreadyPresent, sameSound ? 1 : 0);
}

void TestNamingScheme::previewHasNoEffect() {
  const QString ipodFile = dir_->filePath(QStringLiteral("ABCD.mp3"));
  const QString target = dir_->filePath(QStringLiteral("target"));
  const QString existing = target + QStringLiteral("/Glasswing/Lanterns/05 Drift (feat. Tollan).mp3");
  QVERIFY(writeFile(ipodFile, "music"));
  QVERIFY(writeFile(existing, "music"));
  QVERIFY(copyWriteTime(ipodFile, existing, {}));
  TSingleSongInfo song = songWith({});
  song.iPodFile = ipodFile;
  song.ToCopy = true;
  songs_ = {song};
  auto naming = scheme(PathFlavour::Posix);
  // A preview returns the path of the existing copy instead of treating it as already present.
  QCOMPARE(naming->BuildTargetPath(0, target, true), existing);
  // The preview leaves the song, its PCFile and the counts unchanged.
  QVERIFY(songs_[0].ToCopy);
  QVERIFY(!songs_[0].Copied);
  QVERIFY(songs_[0].PCFile.isEmpty());
  QCOMPARE(naming->counts().alreadyPresent, 0);
  // A path far too long: previewed as it is, without fallback or log.
  useCustom(QStringLiteral("%A\\%U"), QStringLiteral("%T %S"));
  // The custom formats set just above, after the scheme was built, still take effect, as the
  // length checked next shows.
  songs_[0].Title = QString(300, u't');
  // 1 separator, 19 for the artist and album folders with their separators, 3 for "05 ", 300 for
  // the title and 4 for ".mp3".
  QCOMPARE(naming->BuildTargetPath(0, target, true).size(), target.size() + 1 + 19 + 3 + 300 + 4);
  // A preview neither falls back nor logs, however long the path.
  QVERIFY(log_->lines().isEmpty());
}

void TestNamingScheme::songFieldsStayInsideTheTarget_data() {
  QTest::addColumn<PathFlavour>("flavour");
  QTest::addColumn<bool>("useDefault");
  QTest::addColumn<QString>("hostile");
  // Sixteen texts, tried with both flavours and both schemes: 64 rows.
  const QStringList hostile = {"..",
                               ".",
                               "../../..",
                               "..\\..\\..",
                               "/etc/passwd",
                               "\\etc\\passwd",
                               "C:\\Windows",
                               "C:",
                               "\\\\server\\share",
                               "..\\..\\..\\.. ",
                               " ..",
                               ".. ",
                               "a\\..\\..\\b",
                               "a/../../b",
                               "...",
                               ""};
  for (const auto flavour : {PathFlavour::Windows, PathFlavour::Posix}) {
    for (const bool useDefault : {true, false}) {
      for (const QString& text : hostile) {
        // The row name holds the text itself; the empty text shows as "".
        QTest::addRow("%s %s \"%s\"", flavour == PathFlavour::Windows ? "windows" : "posix",
                      useDefault ? "default" : "custom", qPrintable(text))
            << flavour << useDefault << text;
      }
    }
  }
}

void TestNamingScheme::songFieldsStayInsideTheTarget() {
  QFETCH(PathFlavour, flavour);
  QFETCH(bool, useDefault);
  QFETCH(QString, hostile);
  if (useDefault)
    settings_.UseFilenameSchemeDefault = true;
  else
    useCustom(QStringLiteral("%G\\%A\\%U"), QStringLiteral("%S%C%O"));
  // Every field the schemes read carries the hostile text, the iPod's file name included.
  TSingleSongInfo song = songWith({"Title=" + hostile, "Artist=" + hostile, "Album=" + hostile, "Genre=" + hostile,
                                   "Comment=" + hostile, "FileName=" + hostile, "TrackNr=0"});
  // Track 0 keeps the default scheme from adding a number prefix, so the name comes from the
  // hostile title alone.
  songs_ = {song};
  const bool windows = flavour == PathFlavour::Windows;
  const QString target = windows ? QStringLiteral("X:\\Target") : QStringLiteral("/srv/target");
  const QString path = scheme(flavour)->BuildTargetPath(0, target, false);
  if (path.isEmpty()) return;  // skipped is safe
  // Seen as a POSIX path, with Windows' separators ("\" and "/") both as "/".
  QString unified = path;
  if (windows) {
    QVERIFY2(path.startsWith(QStringLiteral("X:\\Target\\")), qPrintable(path));
    // Drops "X:\" and starts the rest with "/": "X:\Target\a\b" becomes "/Target/a/b".
    unified = QStringLiteral("/") + path.mid(3).replace(u'\\', u'/');
  } else {
    QVERIFY2(path.startsWith(QStringLiteral("/srv/target/")), qPrintable(path));
  }
  const QString root = windows ? QStringLiteral("/Target/") : QStringLiteral("/srv/target/");
  // cleanPath resolves any ".." left in the path, so a path that climbed out of the target would
  // lose the prefix.
  QVERIFY2(QDir::cleanPath(unified).startsWith(root), qPrintable(path));
  const QStringList components = unified.mid(root.size()).split(u'/');
  for (const QString& component : components) {
    // Each level below the target must have a name, and none may be "." or "..".
    QVERIFY2(!component.isEmpty() && component != u"." && component != u"..", qPrintable(path));
    // A colon could make a level look like a drive, so none may hold one.
    QVERIFY2(!component.contains(u':'), qPrintable(path));
  }
  // Without a "\" in the tags, genre, artist, album and name are exactly four levels: a "/" in a tag
  // made no folder.
  if (!useDefault && !hostile.contains(u'\\')) QCOMPARE(components.size(), 4);
}

void TestNamingScheme::songIsFoundUnderItsNumberedNames_data() {
  // What lies in the folder before the run: "name=kind", kind one of copy (the song's own copy),
  // other (another file), folder, link (dangling).
  QTest::addColumn<QStringList>("there");
  QTest::addColumn<QString>("presentAs");  // the name the song is found under; empty when copied anew
  QTest::addColumn<QString>("newName");    // the name the song is copied to otherwise
  // The copy is found under " 1" even though the plain name holds another file.
  QTest::newRow("under the first number") << QStringList{"T.mp3=other", "T 1.mp3=copy"} << "T 1.mp3"
                                          << "";
  QTest::newRow("after a gap") << QStringList{"T.mp3=other", "T 2.mp3=copy"} << "T 2.mp3"
                               << "";
  // Numbers past one held by another song are checked as well.
  QTest::newRow("after another song's number")
      << QStringList{"T.mp3=other", "T 1.mp3=other", "T 2.mp3=copy"} << "T 2.mp3"
      << "";
  // No candidate is the copy, so the song takes the first free number, filling the gap at 2.
  QTest::newRow("under none of them") << QStringList{"T.mp3=other", "T 1.mp3=other", "T 3.mp3=other"} << ""
                                      << "T 2.mp3";
  // Names are matched without regard to case, so "t 1.MP3" counts as the song's own copy.
  QTest::newRow("case differs, as FAT keeps it") << QStringList{"T.mp3=other", "t 1.MP3=copy"} << "t 1.MP3"
                                                 << "";
  // "01" is not among the numbers the scheme tries, so that copy is not found.
  QTest::newRow("a number the program never writes") << QStringList{"T.mp3=other", "T 01.mp3=copy"} << ""
                                                     << "T 1.mp3";
  // A folder under the name is not a copy; the song takes " 1".
  QTest::newRow("a folder has the name") << QStringList{"T.mp3=folder"} << ""
                                         << "T 1.mp3";
  QTest::newRow("a folder has the name, the copy a number") << QStringList{"T.mp3=folder", "T 1.mp3=copy"} << "T 1.mp3"
                                                            << "";
  QTest::newRow("a folder has the first number") << QStringList{"T.mp3=other", "T 1.mp3=folder"} << ""
                                                 << "T 2.mp3";
  // A dangling link holds the name like a file, so the song takes " 1".
  QTest::newRow("a dangling link has the name") << QStringList{"T.mp3=link"} << ""
                                                << "T 1.mp3";
}

void TestNamingScheme::songIsFoundUnderItsNumberedNames() {
  QFETCH(QStringList, there);
  QFETCH(QString, presentAs);
  QFETCH(QString, newName);
  useCustom(QString(), QStringLiteral("%S"));
  settings_.FilenameSchemeFoldersType = 4;
  // The iPod file holds "music", which a "copy" entry repeats together with the write time.
  songs_ = {songOnDisk({"Title=T"})};
  const QString target = dir_->filePath(QStringLiteral("target"));
  QVERIFY(QDir().mkpath(target));
  for (const QString& entry : there) {
    // section splits at the first "=": the name comes before it and the kind after it.
    const QString path = target + u'/' + entry.section(u'=', 0, 0);
    const QString kind = entry.section(u'=', 1);
    if (kind == u"copy") {
      QVERIFY(writeFile(path, "music"));
      // A copy has the same bytes and the same write time as the iPod file.
      QVERIFY(copyWriteTime(songs_[0].iPodFile, path, {}));
    } else if (kind == u"other") {
      QVERIFY(writeFile(path, "another song"));
    } else if (kind == u"folder") {
      QVERIFY(QDir().mkpath(path));
    } else {
      // The link points to a path that does not exist.
      QVERIFY(QFile::link(target + QStringLiteral("/nowhere"), path));
    }
  }
  auto naming = scheme(PathFlavour::Posix);
  const QString result = naming->BuildTargetPath(0, target, false);
  if (presentAs.isEmpty()) {
    // Copied anew: the numbered name is returned and the song stays unmarked.
    QCOMPARE(result, target + u'/' + newName);
    QVERIFY(!songs_[0].Copied);
  } else {
    QCOMPARE(result, QString());
    QVERIFY(songs_[0].Copied);
    // Found: PCFile names the file it was found under.
    QCOMPARE(songs_[0].PCFile, target + u'/' + presentAs);
    QCOMPARE(naming->counts().alreadyPresent, 1);
  }
}

void TestNamingScheme::namesAreCutToWhatTheDiskHolds_data() {
  QTest::addColumn<QString>("album");
  QTest::addColumn<QString>("title");
  // Each string exceeds the 255-byte limit of a file name by its count of multi-byte characters.
  const QString cjk = QString(100, QChar(0x6B4C));                  // three bytes each: 300 bytes
  const QString accented = QString(150, QChar(0x00E9));             // two bytes each: 300 bytes
  const QString emoji = QStringLiteral("\U0001F3B5").repeated(70);  // four bytes each: 280 bytes
  const QString combined = QStringLiteral("e\u0301").repeated(90);  // three bytes a letter: 270 bytes
  QTest::newRow("CJK title") << "Lanterns" << cjk;
  QTest::newRow("accented title") << "Lanterns" << accented;
  QTest::newRow("emoji title") << "Lanterns" << emoji;
  QTest::newRow("combining accents") << "Lanterns" << combined;
  // The same cut applies to a folder name.
  QTest::newRow("CJK album folder") << cjk << "Drift";
}

void TestNamingScheme::namesAreCutToWhatTheDiskHolds() {
  QFETCH(QString, album);
  QFETCH(QString, title);
  useCustom(QStringLiteral("%A\\%U"), QStringLiteral("%S"));
  // The iPod file is written, so later runs can compare write times against it.
  songs_ = {songOnDisk({"Album=" + album, "Title=" + title})};
  const QString target = dir_->filePath(QStringLiteral("target"));
  auto naming = scheme(PathFlavour::Posix);
  const QString path = naming->BuildTargetPath(0, target, false);
  // Names are shortened to fit rather than falling back to "Other", so nothing is logged.
  QVERIFY(log_->lines().isEmpty());
  QVERIFY(path.startsWith(target + QStringLiteral("/Glasswing/")));
  const QStringList names = path.mid(target.size() + 1).split(u'/');
  // Artist, album and file name: three levels under the target.
  QCOMPARE(names.size(), 3);
  // Each name fits, ends on a whole character, keeps the extension and is as long as it can be.
  const auto checkCut = [](const QString& name, const QString& full, const QString& extension) {
    // The limit is on bytes as written to disk, hence encodeName instead of the character count.
    const QByteArray bytes = QFile::encodeName(name);
    QVERIFY2(bytes.size() <= 255, qPrintable(name));
    QVERIFY(name.endsWith(extension));
    const QString kept = name.chopped(extension.size());
    // The kept part must be the start of the full text, with nothing inserted or replaced.
    QVERIFY(full.startsWith(kept));
    // An uncut name needs no further checks.
    if (kept == full) return;
    // The cut may not end between the two halves of a surrogate pair.
    QVERIFY(!kept.back().isHighSurrogate());
    // The cut may not leave a combining mark behind without its letter.
    QVERIFY(full.at(kept.size()).category() != QChar::Mark_NonSpacing);
    QVERIFY(!full.at(kept.size()).isLowSurrogate());
    // Shortened as little as it can be: more than 255 - 4 - 4 = 247 bytes, four for the
    // extension's room and four for the widest UTF-8 character.
    QVERIFY(bytes.size() > 255 - 4 - 4);
  };
  // The album folder has no extension.
  checkCut(names.at(1), album, QString());
  checkCut(names.at(2), title, QStringLiteral(".mp3"));
  // The disk takes it, and a numbered name for another song of the same name fits too.
  QVERIFY(writeFile(path, "another song"));
  // Another file now has the name, so the next build numbers it, and " 1" must still fit within
  // 255 bytes.
  const QString numbered = naming->BuildTargetPath(0, target, false);
  QVERIFY2(numbered.endsWith(QStringLiteral(" 1.mp3")), qPrintable(numbered));
  QVERIFY(QFile::encodeName(numbered.section(u'/', -1)).size() <= 255);
  // Writing under the numbered name shows the disk accepts it.
  QVERIFY(writeFile(numbered, "music"));
  // The next run finds the song there under the same cut names.
  QVERIFY(copyWriteTime(songs_[0].iPodFile, numbered, {}));
  // A new run is started before looking for the copy again.
  naming->beginRun();
  // The song is found under the same cut, numbered name, so it counts as already copied.
  QCOMPARE(naming->BuildTargetPath(0, target, false), QString());
  QCOMPARE(songs_[0].PCFile, numbered);
}

void TestNamingScheme::copyOnADiskThatKeepsSecondsIsFound() {
  // Needs a mounted scratch volume; without one the test is skipped with the volume's own reason.
  const auto volume = ScratchVolume::ext4WithSmallInodes();
  if (!volume->mounted()) QSKIP(qPrintable(volume->skipReason()));
  useCustom(QString(), QStringLiteral("%S"));
  settings_.FilenameSchemeFoldersType = 4;
  songs_ = {songOnDisk({"Title=T"})};
  // The iPod's file carries nanoseconds; the disk keeps its copy's time to the second.
  const struct timespec times[2] = {{0, UTIME_OMIT}, {1200000003, 456789123}};
  // The first timespec uses UTIME_OMIT to leave the access time alone; the second sets the
  // modification time in seconds and nanoseconds; utimensat returns 0 on success.
  QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(songs_[0].iPodFile).constData(), times, 0), 0);
  const QString copy = volume->path() + QStringLiteral("/T.mp3");
  QVERIFY(writeFile(copy, "music"));
  // The copy gets the same times, and the volume keeps only whole seconds of them.
  QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(copy).constData(), times, 0), 0);
  auto naming = scheme(PathFlavour::Posix);
  // Found despite the nanoseconds the disk dropped.
  QCOMPARE(naming->BuildTargetPath(0, volume->path(), false), QString());
  QCOMPARE(songs_[0].PCFile, copy);
  // A second later is another time, even there.
  QVERIFY(copyWriteTime(songs_[0].iPodFile, copy, std::chrono::seconds(1)));
  // Copied is reset so the next build searches again.
  songs_[0].Copied = false;
  QCOMPARE(naming->BuildTargetPath(0, volume->path(), false), volume->path() + QStringLiteral("/T 1.mp3"));
  // The build returned the numbered name but created no file.
  QCOMPARE(QDir(volume->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"T.mp3"});
}

// Supplies main without a GUI application; the moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_GUILESS_MAIN(TestNamingScheme)
#include "tst_namingscheme.moc"
