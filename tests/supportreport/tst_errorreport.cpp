/*
 * Tests building and sending an error report: a ZIP archive on a temporary desktop with system
 * info, a listing of the iPod, the settings, the iTunes library files, chosen iPod files and the
 * log. Each test gets a fresh temporary folder, a fake volume lister with one removable volume,
 * and a new log from init, and cleanup checks that no scripted prompt answer was left unused.
 * Archives are read back with libzip to check entry names, order, compression and bytes. A fake
 * mail program put first on PATH records its arguments, and a recording view logs busy, idle and
 * log-page events and lets a test act while messages are pumped.
 */
#include <sys/stat.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/appinfo.h"
#include "core/catalogue.h"
#include "core/log.h"
#include "core/songliftstate.h"
#include "support/dirlisting.h"
#include "support/errorreport.h"
#include "support/fakevolumelister.h"
#include "support/reportarchive.h"
#include "support/scriptedprompter.h"
#include "support/songfiles.h"

namespace {

// The archive as libzip reads it back: entry names in order and their contents.
struct ArchiveContents {
  // Names, data and methods are parallel lists: index i of each describes the same entry, in
  // archive order.
  QStringList names;
  QList<QByteArray> data;
  QList<zip_uint16_t> methods;
  // True only when the archive opened and every entry read back in full.
  bool readable = false;
  QByteArray entry(const QString& name) const {
    const qsizetype i = names.indexOf(name);
    // A name not in the archive gives an empty array, so a missing entry compares unequal to any
    // non-empty content.
    return i < 0 ? QByteArray() : data.at(i);
  }
};

ArchiveContents readArchive(const QString& path) {
  ArchiveContents contents;
  int error = 0;
  // ZIP_CHECKCONS asks libzip for stricter consistency checks on open, so a damaged archive gives
  // null and readable stays false.
  zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (!zip) return contents;
  contents.readable = true;
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
    zip_stat_t stat;
    zip_stat_index(zip, zip_uint64_t(i), 0, &stat);
    contents.names << QString::fromUtf8(stat.name);
    contents.methods << stat.comp_method;
    // Each entry is read whole into a buffer of its stated size; a short read marks the archive
    // unreadable, yet the bytes are still appended so the three lists stay aligned.
    QByteArray bytes(qsizetype(stat.size), '\0');
    zip_file_t* file = zip_fopen_index(zip, zip_uint64_t(i), 0);
    if (!file || zip_fread(file, bytes.data(), stat.size) != zip_int64_t(stat.size)) contents.readable = false;
    if (file) zip_fclose(file);
    contents.data << bytes;
  }
  zip_close(zip);
  return contents;
}

// Expected names come from the archive's own naming function, so the tests follow its rule for
// full paths.
QString entryOf(const QString& absolutePath) { return ReportArchive::fullPathEntryName(absolutePath); }

// A stand-in mail program first on PATH that writes its arguments, one a line, to a file.
class FakeMailProgram {
 public:
  // The script writes its arguments into record() and exits with the given code; the old PATH is
  // kept so the destructor can put it back.
  explicit FakeMailProgram(int exitCode) : oldPath_(qgetenv("PATH")) {
    const QString script = dir_.filePath(QStringLiteral("xdg-email"));
    writeFile(script, QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\nexit %2\n")
                          .arg(record(), QString::number(exitCode))
                          .toUtf8());
    // Without the owner execute bit the shell could not run the script found on PATH.
    QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
    // Prepending puts this script ahead of any real xdg-email on PATH.
    qputenv("PATH", QFile::encodeName(dir_.path()) + ':' + oldPath_);
  }
  ~FakeMailProgram() { qputenv("PATH", oldPath_); }
  QString record() const { return dir_.filePath(QStringLiteral("arguments.txt")); }
  QStringList arguments() const {
    QStringList lines = QString::fromUtf8(readFile(record())).split(QLatin1Char('\n'));
    // The printf loop ends every argument with a newline, so splitting leaves one empty last item,
    // which is dropped; with no arguments, or no record file, the result is an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
  }

 private:
  QTemporaryDir dir_;
  QByteArray oldPath_;
};

// Records, in order, what the report asks of its view, and runs onPump, if set, whenever the
// report pumps messages, so a test can act in the middle of a build.
class RecordingReportView : public ErrorReportView {
 public:
  void showLogPage() override { events << QStringLiteral("log page"); }
  void setBusyCursor(bool busy) override { events << (busy ? "busy" : "idle"); }
  void pumpMessages() override {
    if (onPump) onPump();
  }
  QStringList events;
  std::function<void()> onPump;
};

// The iTunes library files putEverything creates; the archive holds them in this same order.
const char* const kiTunesFiles[] = {"iTunes Library.itl", "iTunes Music Library.xml", "iTunes Library Extras.itdb",
                                    "iTunes Library Genius.itdb"};

}  // namespace

class TestErrorReport : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { catalogue_.load(QStringLiteral("ENG"), QStringLiteral("4.2")); }
  void init();
  void cleanup();

  void listing_data();
  void listing();
  void listingOfAnUnreadableFolder();
  void archiveWithEverythingPresent();
  void missingPiecesAreLoggedAndLeftOut_data();
  void missingPiecesAreLoggedAndLeftOut();
  void earlierArchiveIsReplaced();
  void symbolicLinkLoopOnTheiPod();
  void archiveThatCannotBeWrittenLeavesNothing();
  void archiveWhoseFileShrankIsRemoved();
  void fileThatGrowsKeepsTheBytesMeasured();
  void ensureiPod_data();
  void ensureiPod();
  void sendErrorReport_data();
  void sendErrorReport();
  void sendWithoutiPod();
  void secondPressCancels();
  void linksOnTheiPodAreNotPacked_data();
  void linksOnTheiPodAreNotPacked();
  void filesAboveTheLimitAreLeftOut();
  void unreadableFolderKeepsThePartialListing();
  void archiveKeepsAskingWhileItPacksOneFile();
  void attachFilesForACrash();

 private:
  // A fresh ErrorReport over the fixture's state: desktop and iTunes folders inside the temporary
  // base, and the address, subject and body that the send tests compare against.
  ErrorReport report() {
    return ErrorReport(info_, state_, catalogue_, *log_, prompter_, *volumes_,
                       {base_->filePath(QStringLiteral("Desktop")),
                        ErrorReportPlaces::iTunesLibraryFiles(base_->filePath(QStringLiteral("Music/iTunes/")))},
                       {QStringLiteral("support@example.org"),
                        QStringLiteral("Songlift error report"),
                        QStringLiteral("There was a problem after I have done the following actions with Songlift:"),
                        {}},
                       view_);
  }
  QString desktop(const char* name) const { return base_->filePath(QStringLiteral("Desktop/")) + QLatin1String(name); }
  QString iTunes(const char* name) const {
    return base_->filePath(QStringLiteral("Music/iTunes/")) + QLatin1String(name);
  }
  void putEverything();
  bool logHas(const QString& line) const { return log_->lines().contains(line); }

  // Loaded once in initTestCase; the other members are recreated or cleared in init for each test.
  Catalogue catalogue_;
  std::unique_ptr<QTemporaryDir> base_;
  std::unique_ptr<FakeVolumeLister> volumes_;
  std::unique_ptr<Log> log_;
  QString root_;
  AppInfo info_;
  SongliftState state_;
  ScriptedPrompter prompter_;
  RecordingReportView view_;
};

void TestErrorReport::init() {
  base_ = std::make_unique<QTemporaryDir>();
  QVERIFY(base_->isValid());
  volumes_ = std::make_unique<FakeVolumeLister>();
  // The volume holds no iPod_Control folder until a test makes one, so an iPod search finds
  // nothing unless the test adds it.
  root_ = volumes_->addVolume(QStringLiteral("MY IPOD"), VolumeKind::Removable, QStringLiteral("MY IPOD"));
  QVERIFY(!root_.isEmpty());
  info_ = AppInfo::make(base_->filePath(QStringLiteral("program/songlift")), base_->filePath(QStringLiteral("config")),
                        QStringLiteral("4.2.0.0"), QDateTime::currentDateTime());
  QVERIFY(QDir().mkpath(info_.settingsFolder));
  log_ = std::make_unique<Log>(catalogue_, info_.logFile);
  state_ = SongliftState();
  prompter_.clear();
  view_.events.clear();
  view_.onPump = nullptr;
}

void TestErrorReport::cleanup() {
  // Every answer queued on the prompter must have been used; a left-over answer fails the test
  // here.
  QCOMPARE(prompter_.pendingAnswers(), 0);
  // The log and the lister are dropped before the temporary folder their files live in.
  log_.reset();
  volumes_.reset();
  base_.reset();
}

// Settings, log, the four iTunes files and an iPod with Device and iTunes folders.
void TestErrorReport::putEverything() {
  // CRLF line ends; archiveWithEverythingPresent compares the archived ini byte for byte with this
  // file.
  QVERIFY(writeFile(info_.settingsFile, "[Config]\r\nDestDir=/music\r\n"));
  log_->AppendLog(QStringLiteral("an earlier line"));
  // Each iTunes file is its own name repeated 50 times, so the contents tell the files apart.
  for (const char* name : kiTunesFiles) QVERIFY(writeFile(iTunes(name), QByteArray(name).repeated(50)));
  QVERIFY(writeFile(root_ + "/iPod_Control/Music/F00/ABCD.mp3", "song"));
  QVERIFY(writeFile(root_ + "/iPod_Control/Device/SysInfo", "BoardHwName: iPod 5.5G"));
  // A hidden file in the Device folder checks that hidden files are packed too.
  QVERIFY(writeFile(root_ + "/iPod_Control/Device/.hidden", "hidden"));
  QVERIFY(writeFile(root_ + "/iPod_Control/iTunes/iTunesDB", QByteArray(5000, 'D')));
  QVERIFY(writeFile(root_ + "/iPod_Control/iTunes/iTunesPrefs", QByteArray(100, '\0')));
  // A link on the iPod to a file of this computer: listed, never packed.
  QVERIFY(writeFile(base_->filePath("private.txt"), "not for the maker"));
  // This link gives the one "Left out" line that archiveWithEverythingPresent expects in the log.
  QVERIFY(QFile::link(base_->filePath("private.txt"), root_ + "/iPod_Control/iTunes/elsewhere"));
  // Setting the drive directly skips the iPod search, so the build uses this volume at once.
  state_.iPodDrive = root_;
}

void TestErrorReport::listing_data() {
  QTest::addColumn<QString>("mask");
  QTest::addColumn<bool>("recursive");
  QTest::addColumn<QStringList>("expected");  // with "R/" for the root folder

  // Within a folder, files come before subfolders, and subfolders are entered depth first; the
  // loop link is listed like a file and never entered.
  QTest::newRow("every file, depth first, files before folders")
      << "*.*" << true << QStringList{"DIR: R/",         "R/.hidden",       "R/a.mp3",
                                      "R/loop",          "R/noext",         "DIR: R/A/",
                                      "R/A/z.txt",       "DIR: R/A/inner/", "R/A/inner/deep.mp3",
                                      "DIR: R/B empty/", "DIR: R/c/",       "R/c/b.MP3"};
  // The mask drops non-matching files but keeps every folder line; "b.MP3" matches "*.mp3" because
  // case is ignored, while "noext" and "z.txt" do not match.
  QTest::newRow("mask matches names whole, ignoring case")
      << "*.mp3" << true
      << QStringList{"DIR: R/",         "R/a.mp3",   "DIR: R/A/", "DIR: R/A/inner/", "R/A/inner/deep.mp3",
                     "DIR: R/B empty/", "DIR: R/c/", "R/c/b.MP3"};
  // Without recursion only the root folder's own files appear, though subfolders exist.
  QTest::newRow("not recursive") << "*.*" << false
                                 << QStringList{"DIR: R/", "R/.hidden", "R/a.mp3", "R/loop", "R/noext"};
}

void TestErrorReport::listing() {
  QFETCH(QString, mask);
  QFETCH(bool, recursive);
  QFETCH(QStringList, expected);
  const QString r = base_->filePath(QStringLiteral("tree"));
  // Writing files under A/ and A/inner/ creates those folders too.
  for (const char* file : {"a.mp3", "noext", ".hidden", "A/z.txt", "A/inner/deep.mp3", "c/b.MP3"})
    QVERIFY(writeFile(r + '/' + QLatin1String(file), "x"));
  QVERIFY(QDir().mkpath(r + "/B empty"));
  // A link back to the folder it is in: followed, it would never end.
  QVERIFY(QFile::link(r, r + "/loop"));
  // R/ becomes the real root path with a slash, turning the rows into absolute paths.
  for (QString& line : expected) line.replace(QLatin1String("R/"), r + '/');

  QStringList lines{QStringLiteral("kept")};
  // With false the new lines are appended after the existing "kept"; the folder is given without a
  // trailing slash here.
  QVERIFY(ListFilesToLines(r, mask, recursive, lines, false));
  QCOMPARE(lines, QStringList{"kept"} + expected);
  // With true the earlier lines are cleared first, and the trailing slash yields the same DIR line
  // as the call without one.
  QVERIFY(ListFilesToLines(r + '/', mask, recursive, lines, true));
  QCOMPARE(lines, expected);
}

void TestErrorReport::listingOfAnUnreadableFolder() {
  QStringList lines;
  // A folder that does not exist returns false yet still yields its DIR line followed by a "Could
  // not be read" line.
  QVERIFY(!ListFilesToLines(base_->filePath(QStringLiteral("gone")), QStringLiteral("*.*"), true, lines, true));
  QCOMPARE(lines, (QStringList{"DIR: " + base_->filePath(QStringLiteral("gone/")),
                               "Could not be read: " + base_->filePath(QStringLiteral("gone/"))}));
}

void TestErrorReport::archiveWithEverythingPresent() {
  putEverything();
  // The archive goes to the desktop folder given in report(), under a fixed name.
  const QString archive = report().BuildErrorReport();
  QCOMPARE(archive, desktop("Songlift_Report.zip"));

  const ArchiveContents contents = readArchive(archive);
  QVERIFY(contents.readable);
  // Three generated entries come first, then the iTunes files, then the iPod's Device and iTunes
  // folder files, and the log last; the song in Music is only listed, and the elsewhere link is
  // not packed.
  QStringList expected{"Songlift_SysInfo.dat", "Songlift_DirList.txt", "songlift4.ini"};
  for (const char* name : kiTunesFiles) expected << entryOf(iTunes(name));
  expected << entryOf(root_ + "/iPod_Control/Device/.hidden") << entryOf(root_ + "/iPod_Control/Device/SysInfo")
           << entryOf(root_ + "/iPod_Control/iTunes/iTunesDB") << entryOf(root_ + "/iPod_Control/iTunes/iTunesPrefs")
           << "songlift4.log";
  QCOMPARE(contents.names, expected);
  QVERIFY(!contents.names.first().startsWith('/'));
  // Every entry, even the small and all-zero ones, is stored with deflate.
  for (zip_uint16_t method : contents.methods) QCOMPARE(method, zip_uint16_t(ZIP_CM_DEFLATE));

  QCOMPARE(contents.entry("songlift4.ini"), readFile(info_.settingsFile));
  QCOMPARE(contents.entry(entryOf(root_ + "/iPod_Control/iTunes/iTunesDB")), QByteArray(5000, 'D'));
  QCOMPARE(contents.entry(entryOf(iTunes("iTunes Library.itl"))), readFile(iTunes("iTunes Library.itl")));
  const QString listing = QString::fromUtf8(contents.entry("Songlift_DirList.txt"));
  QVERIFY(listing.startsWith("DIR: " + root_ + "/\n"));
  QVERIFY(listing.contains(root_ + "/iPod_Control/Music/F00/ABCD.mp3\n"));
  QVERIFY(listing.contains(root_ + "/iPod_Control/iTunes/elsewhere\n"));
  const QString sysInfo = QString::fromUtf8(contents.entry("Songlift_SysInfo.dat"));
  QVERIFY(sysInfo.contains("Program: Songlift 4."));
  QVERIFY(sysInfo.contains("Kernel: "));
  QVERIFY(sysInfo.contains("Mounted volumes"));
  // The log in the archive already tells that the report was started.
  QVERIFY(QString::fromUtf16(reinterpret_cast<const char16_t*>(contents.entry("songlift4.log").constData() + 2),
                             (contents.entry("songlift4.log").size() - 2) / 2)
              .contains("Start creating error report."));

  // Only the archive stays on the desktop.
  QCOMPARE(QDir(desktop("")).entryList(QDir::Files | QDir::Hidden), QStringList{"Songlift_Report.zip"});
  // The report's start line must follow an empty line, and after it come only the lines the build
  // itself logged.
  const QStringList lines = log_->lines();
  const qsizetype start = lines.indexOf(QRegularExpression(".* Start creating error report\\.$"));
  QVERIFY(start > 0);
  QCOMPARE(lines.at(start - 1), QString());
  // Nothing missing; the one link on the iPod is named as left out.
  QCOMPARE(lines.mid(start + 1),
           QStringList{"Left out of the report: " + root_ +
                       "/iPod_Control/iTunes/elsewhere is a symbolic link, which may lead off the iPod."});
  // The busy cursor is set once before the build and cleared once after it.
  QCOMPARE(view_.events, (QStringList{"busy", "idle"}));
}

void TestErrorReport::missingPiecesAreLoggedAndLeftOut_data() {
  QTest::addColumn<QString>("missing");
  QTest::addColumn<QString>("expectedLine");  // "@" stands for the missing piece's path
  // The missing settings and iTunes files name their path in the log; the missing iPod folders
  // give a fixed line.
  QTest::newRow("settings file") << "settings"
                                 << "The file @ was not found!";
  QTest::newRow("an iTunes file") << "itunes"
                                  << "Not found: @";
  QTest::newRow("device folder") << "device"
                                 << "iPod has no device folder.";
  QTest::newRow("iPod's iTunes folder") << "ipoditunes"
                                        << "iPod has no iTunes folder.";
  // An empty expected line means no log line is checked for this row.
  QTest::newRow("log file") << "log"
                            << "";
}

void TestErrorReport::missingPiecesAreLoggedAndLeftOut() {
  QFETCH(QString, missing);
  QFETCH(QString, expectedLine);
  putEverything();
  QString path, leftOut;
  // Each row removes one piece and names the archive entry that must then be absent.
  if (missing == "settings") {
    path = info_.settingsFile;
    leftOut = "songlift4.ini";
    QVERIFY(QFile::remove(path));
  } else if (missing == "itunes") {
    path = iTunes("iTunes Library Extras.itdb");
    leftOut = entryOf(path);
    QVERIFY(QFile::remove(path));
  } else if (missing == "device") {
    leftOut = entryOf(root_ + "/iPod_Control/Device/SysInfo");
    QVERIFY(QDir(root_ + "/iPod_Control/Device").removeRecursively());
  } else if (missing == "ipoditunes") {
    leftOut = entryOf(root_ + "/iPod_Control/iTunes/iTunesDB");
    QVERIFY(QDir(root_ + "/iPod_Control/iTunes").removeRecursively());
  } else {
    // The log is swapped for one in a folder that does not exist, so there is no log file to pack.
    leftOut = "songlift4.log";
    // A log that was never written: the log cannot say what is missing from it.
    log_ = std::make_unique<Log>(catalogue_, base_->filePath("nowhere/songlift4.log"));
  }
  // Only the two file rows set path; the folder rows have no @ to replace.
  expectedLine.replace('@', path);

  const QString archive = report().BuildErrorReport();
  QVERIFY(!archive.isEmpty());
  const ArchiveContents contents = readArchive(archive);
  QVERIFY(contents.readable);
  QVERIFY(!contents.names.contains(leftOut));
  QVERIFY(contents.names.contains("Songlift_SysInfo.dat"));
  QVERIFY(contents.names.contains("Songlift_DirList.txt"));
  // On failure the whole log is printed to show what was logged instead.
  if (!expectedLine.isEmpty()) QVERIFY2(logHas(expectedLine), qPrintable(log_->lines().join('\n')));
}

void TestErrorReport::earlierArchiveIsReplaced() {
  putEverything();
  // An old report that is no ZIP at all must be replaced, not opened and added to.
  QVERIFY(writeFile(desktop("Songlift_Report.zip"), "an old report that is no ZIP archive at all"));
  // A stale SysInfo file on the desktop must be overwritten by the fresh one and gone after
  // packing.
  QVERIFY(writeFile(desktop("Songlift_SysInfo.dat"), "stale"));
  const QString archive = report().BuildErrorReport();
  QCOMPARE(archive, desktop("Songlift_Report.zip"));
  const ArchiveContents contents = readArchive(archive);
  QVERIFY(contents.readable);
  // 12 is the full set from archiveWithEverythingPresent: three generated entries, four iTunes
  // files, four iPod files and the log.
  QCOMPARE(contents.names.size(), 12);
  QVERIFY(contents.entry("Songlift_SysInfo.dat") != "stale");
  QVERIFY(!QFileInfo::exists(desktop("Songlift_SysInfo.dat")));
}

void TestErrorReport::symbolicLinkLoopOnTheiPod() {
  putEverything();
  // The link points back up to iPod_Control, so a listing that followed it would never end.
  QVERIFY(QFile::link(root_ + "/iPod_Control", root_ + "/iPod_Control/Music/F00/back"));
  QVERIFY(QDir().mkpath(root_ + "/iPod_Control/Music/F01"));
  const ArchiveContents contents = readArchive(report().BuildErrorReport());
  QVERIFY(contents.readable);
  const QStringList listing = QString::fromUtf8(contents.entry("Songlift_DirList.txt")).split('\n');
  // The link appears exactly once, as a plain line, and nothing below it is listed.
  QCOMPARE(listing.count(root_ + "/iPod_Control/Music/F00/back"), 1);
  QCOMPARE(listing.filter("/back/").size(), 0);
  // The empty folder has its line and nothing under it.
  const qsizetype f01 = listing.indexOf("DIR: " + root_ + "/iPod_Control/Music/F01/");
  QVERIFY(f01 > 0);
  // F01 is empty, so the line right after its DIR line must already be another folder's DIR line.
  QVERIFY(listing.at(f01 + 1).startsWith("DIR: "));
  // A link loop is not a read failure, so the no-file-data message stays out of the log.
  QVERIFY(!logHas(catalogue_.text(Msg::ReportNoFileData)));
}

void TestErrorReport::archiveThatCannotBeWrittenLeavesNothing() {
  putEverything();
  // A folder where the archive should go: it can be neither removed nor replaced.
  QVERIFY(writeFile(desktop("Songlift_Report.zip/inside"), "x"));
  // An empty path means the build failed.
  QCOMPARE(report().BuildErrorReport(), QString());
  QVERIFY(QFileInfo(desktop("Songlift_Report.zip")).isDir());
  // No generated files such as the SysInfo or the listing are left on the desktop after the
  // failure.
  QCOMPARE(QDir(desktop("")).entryList(QDir::Files | QDir::Hidden), QStringList());
  // The busy cursor is still cleared after a failed build.
  QCOMPARE(view_.events, (QStringList{"busy", "idle"}));
}

void TestErrorReport::archiveWhoseFileShrankIsRemoved() {
  const QString file = base_->filePath("data.bin");
  QVERIFY(writeFile(file, QByteArray(10000, 'a')));
  // ReportArchive is driven directly here: open, addFile, then finish.
  ReportArchive archive(base_->filePath("out.zip"));
  QVERIFY(archive.open());
  QCOMPARE(archive.addFile(file, "data.bin"), ReportArchive::AddOutcome::Added);
  // The file shrinks between addFile and finish; finish then fails and leaves no archive behind.
  QVERIFY(writeFile(file, "short"));
  QVERIFY(!archive.finish());
  QVERIFY(!QFileInfo::exists(base_->filePath("out.zip")));
}

void TestErrorReport::fileThatGrowsKeepsTheBytesMeasured() {
  const QString file = base_->filePath("data.bin");
  QVERIFY(writeFile(file, "first line\n"));
  ReportArchive archive(base_->filePath("out.zip"));
  QVERIFY(archive.open());
  QCOMPARE(archive.addFile(file, "data.bin"), ReportArchive::AddOutcome::Added);
  // A missing file is refused as Unreadable when added and gets no entry.
  QCOMPARE(archive.addFile(base_->filePath("missing"), "missing"), ReportArchive::AddOutcome::Unreadable);
  QFile grow(file);
  QVERIFY(grow.open(QIODevice::Append));
  grow.write("a line added later\n");
  grow.close();
  // The bytes appended after addFile are not packed: the entry keeps only the length measured when
  // it was added.
  QVERIFY(archive.finish());
  const ArchiveContents contents = readArchive(base_->filePath("out.zip"));
  QCOMPARE(contents.names, QStringList{"data.bin"});
  QCOMPARE(contents.entry("data.bin"), QByteArray("first line\n"));
}

void TestErrorReport::ensureiPod_data() {
  QTest::addColumn<bool>("iPodConnected");
  QTest::newRow("iPod connected") << true;
  QTest::newRow("no iPod") << false;
}

void TestErrorReport::ensureiPod() {
  QFETCH(bool, iPodConnected);
  // An iPod_Control/Music folder on the volume is what makes it count as a connected iPod.
  if (iPodConnected) QVERIFY(FakeVolumeLister::makeFolder(root_, "iPod_Control/Music"));
  QCOMPARE(report().EnsureiPodForReport(), iPodConnected);
  QCOMPARE(log_->lines().first(), QStringLiteral("Scanning for connected iPods."));
  if (iPodConnected) {
    QCOMPARE(state_.iPodDrive, root_);
    QCOMPARE(log_->lines().at(1), QStringLiteral("iPod found as drive %1:").arg(root_));
    QVERIFY(prompter_.shown().isEmpty());
  } else {
    // With no iPod found the drive is set to the string "0".
    QCOMPARE(state_.iPodDrive, QStringLiteral("0"));
    // The log holds the same text as the warning, split into lines.
    QCOMPARE(log_->lines().mid(1), Log::splitLines(catalogue_.text(Msg::NoiPodFound)));
    QCOMPARE(prompter_.shown().size(), 1);
    QCOMPARE(prompter_.shown().first().text, catalogue_.text(Msg::NoiPodFound));
    QCOMPARE(prompter_.shown().first().caption, QStringLiteral("Songlift"));
    QCOMPARE(prompter_.shown().first().icon, MessageIcon::Warning);
  }
}

void TestErrorReport::sendErrorReport_data() {
  QTest::addColumn<int>("mailExitCode");  // -1: no mail program at all
  QTest::addColumn<QString>("message");
  QTest::newRow("mail program takes it") << 0 << "E-Mail successfully created.";
  // "<archive>" stands for the archive's path: without a mail program the user must find it.
  QTest::newRow("mail program fails")
      << 3
      << "E-Mail could not be created.\n\nThe error report was saved as <archive>. Please attach it to an e-mail to "
         "support@example.org.";
  QTest::newRow("no mail program")
      << -1
      << "E-Mail could not be created.\n\nThe error report was saved as <archive>. Please attach it to an e-mail to "
         "support@example.org.";
}

void TestErrorReport::sendErrorReport() {
  QFETCH(int, mailExitCode);
  QFETCH(QString, message);
  putEverything();
  std::unique_ptr<FakeMailProgram> mail;
  // PATH is saved here too, because the no-mail row changes it without a FakeMailProgram to
  // restore it.
  const QByteArray oldPath = qgetenv("PATH");
  if (mailExitCode >= 0)
    mail = std::make_unique<FakeMailProgram>(mailExitCode);
  else
    qputenv("PATH", QFile::encodeName(base_->filePath("empty-bin")));

  report().ElPopupButton_SendErrorReportClick();
  // PATH is restored before the checks so that a failing check cannot leave it changed for later
  // tests.
  qputenv("PATH", oldPath);

  const QString archive = desktop("Songlift_Report.zip");
  QVERIFY(readArchive(archive).readable);  // the archive stays on the desktop whatever the mail did
  if (mail) {
    // The mail program gets UTF-8 mode, subject, body, attachment and recipient, each as a
    // separate argument.
    QCOMPARE(mail->arguments(), (QStringList{"--utf8", "--subject", "Songlift error report", "--body",
                                             "There was a problem after I have done the following actions with "
                                             "Songlift:",
                                             "--attach", archive, "support@example.org"}));
  }
  QCOMPARE(prompter_.shown().size(), 1);
  message.replace(QStringLiteral("<archive>"), archive);
  QCOMPARE(prompter_.shown().first().text, message);
  // When mail fails, the part after the blank line, which names the archive, is logged as well.
  if (mailExitCode != 0) QVERIFY(log_->lines().contains(message.section(QStringLiteral("\n\n"), 1)));
  QCOMPARE(prompter_.shown().first().caption, QStringLiteral("Songlift"));
  QCOMPARE(prompter_.shown().first().icon, MessageIcon::Information);
  // The six log lines after the first are the notice shown before the build starts, framed by
  // empty lines.
  QCOMPARE(log_->lines().mid(1, 6),
           (QStringList{"", "A error report will be automatically created now.",
                        "This can take some time, please be patient!", "When it's done your e-mail client will open",
                        "with a ready made e-mail including the report.", ""}));
  // The log page is shown before anything else happens in the view.
  QCOMPARE(view_.events.first(), QStringLiteral("log page"));
}

void TestErrorReport::sendWithoutiPod() {
  FakeMailProgram mail(0);
  // Nothing is set up, so the iPod search fails; the warning is the only prompt, no archive is
  // built and no mail is started.
  report().ElPopupButton_SendErrorReportClick();
  QCOMPARE(prompter_.shown().size(), 1);
  QCOMPARE(prompter_.shown().first().text, catalogue_.text(Msg::NoiPodFound));
  QVERIFY(!QFileInfo::exists(mail.record()));
  QVERIFY(!QFileInfo::exists(desktop("Songlift_Report.zip")));
}

void TestErrorReport::secondPressCancels() {
  putEverything();
  FakeMailProgram mail(0);
  ErrorReport errorReport = report();
  int presses = 0;
  // The user presses the button again while the window messages are processed during the build.
  view_.onPump = [&] {
    // onPump runs only inside the build, so isBuilding must be true whenever messages are pumped.
    QVERIFY(errorReport.isBuilding());
    // Only the first pump presses again; that second press cancels the build in progress.
    if (presses++ == 0) errorReport.ElPopupButton_SendErrorReportClick();
  };
  errorReport.ElPopupButton_SendErrorReportClick();
  QVERIFY(presses >= 1);
  QVERIFY(!errorReport.isBuilding());
  // A cancelled build leaves no archive and no generated files, starts no mail and shows no
  // prompt.
  QVERIFY(!QFileInfo::exists(desktop("Songlift_Report.zip")));
  QCOMPARE(QDir(desktop("")).entryList(QDir::Files | QDir::Hidden), QStringList());
  QVERIFY(!QFileInfo::exists(mail.record()));
  QVERIFY(prompter_.shown().isEmpty());
  QCOMPARE(log_->lines().last(), QStringLiteral("The error report was cancelled."));
  QCOMPARE(view_.events.last(), QStringLiteral("idle"));

  // The next press builds a whole report again.
  view_.onPump = nullptr;
  // The same ErrorReport object builds again after a cancel.
  errorReport.ElPopupButton_SendErrorReportClick();
  QVERIFY(readArchive(desktop("Songlift_Report.zip")).readable);
  QCOMPARE(prompter_.shown().size(), 1);
  QCOMPARE(prompter_.shown().first().text, QStringLiteral("E-Mail successfully created."));
}

void TestErrorReport::linksOnTheiPodAreNotPacked_data() {
  QTest::addColumn<QStringList>("links");      // "link path on the iPod=target" (target "S": the secret folder)
  QTest::addColumn<QStringList>("leftOut");    // paths on the iPod named as left out
  QTest::addColumn<bool>("deviceFolderSeen");  // whether "iPod has no device folder." stays unsaid

  const QString device = "iPod_Control/Device", iTunes = "iPod_Control/iTunes";
  QTest::newRow("Device folder is a link") << QStringList{device + "=S"} << QStringList{device} << true;
  QTest::newRow("iTunes folder is a link") << QStringList{iTunes + "=S"} << QStringList{iTunes} << true;
  QTest::newRow("both folders are links")
      << QStringList{device + "=S", iTunes + "=S"} << QStringList{device, iTunes} << true;
  QTest::newRow("iPod_Control is a link")
      << QStringList{"iPod_Control=S"} << QStringList{"iPod_Control", "iPod_Control"} << true;
  QTest::newRow("links to a file and a folder inside")
      << QStringList{device + "/SysInfoExtended=S/marker.txt", iTunes + "/Play Counts=S/marker.txt",
                     iTunes + "/Artwork=S"}
      << QStringList{device + "/SysInfoExtended", iTunes + "/Artwork", iTunes + "/Play Counts"} << true;
  // chain points at SysInfoExtended, itself a link to the secret folder; both are named,
  // SysInfoExtended first since uppercase sorts before lowercase.
  QTest::newRow("link to a link inside") << QStringList{device + "/chain=" + device + "/SysInfoExtended",
                                                        device + "/SysInfoExtended=S/marker.txt"}
                                         << QStringList{device + "/SysInfoExtended", device + "/chain"} << true;
}

// A hostile iPod whose folders lead to a folder of this computer holding a marker file: the marker
// never reaches the archive, and the log names every link that was left out.
void TestErrorReport::linksOnTheiPodAreNotPacked() {
  QFETCH(QStringList, links);
  QFETCH(QStringList, leftOut);
  QFETCH(bool, deviceFolderSeen);
  putEverything();
  // The link from putEverything is removed so that only this row's links are named.
  QVERIFY(QFile::remove(root_ + "/iPod_Control/iTunes/elsewhere"));
  const QByteArray marker = "SECRET MARKER of this computer";
  const QString secret = base_->filePath("secret");
  QVERIFY(writeFile(secret + "/marker.txt", marker));
  // Files named like Device and iTunes contents sit in the secret folder, so a followed folder
  // link would pack them under iPod-like paths.
  QVERIFY(writeFile(secret + "/Device/id_rsa", marker));
  QVERIFY(writeFile(secret + "/iTunes/shadow", marker));
  for (const QString& link : links) {
    const QString at = root_ + '/' + link.section('=', 0, 0);
    QString target = link.section('=', 1);
    // A target starting with S points into the secret folder with the rest appended; any other
    // target is a path on the iPod.
    target = target.startsWith("S") ? secret + target.mid(1) : root_ + '/' + target;
    // A real folder in the link's place is removed first, since a link cannot be made over it; a
    // link already there is kept.
    if (QFileInfo(at).isDir() && !QFileInfo(at).isSymLink()) QVERIFY(QDir(at).removeRecursively());
    QVERIFY2(QFile::link(target, at), qPrintable(at));
  }

  const QString archive = report().BuildErrorReport();
  QVERIFY(!archive.isEmpty());
  const ArchiveContents contents = readArchive(archive);
  QVERIFY(contents.readable);
  for (qsizetype i = 0; i < contents.names.size(); ++i) {
    // Any entry other than the listing fails if its bytes hold the marker, and no entry name may
    // mention the secret files.
    QVERIFY2(!contents.data.at(i).contains(marker) || contents.names.at(i) == "Songlift_DirList.txt",
             qPrintable(contents.names.at(i)));
    QVERIFY2(!contents.names.at(i).contains("marker") && !contents.names.at(i).contains("secret") &&
                 !contents.names.at(i).contains("id_rsa") && !contents.names.at(i).contains("shadow"),
             qPrintable(contents.names.at(i)));
  }
  // The listing names the links without entering them.
  QVERIFY(!contents.entry("Songlift_DirList.txt").contains("marker.txt"));
  QStringList named;
  for (const QString& line : log_->lines()) {
    const QRegularExpression leftOutLine("^Left out of the report: " + QRegularExpression::escape(root_ + '/') +
                                         "(.*) is a symbolic link, which may lead off the iPod\\.$");
    const QRegularExpressionMatch match = leftOutLine.match(line);
    // The captured part is the path relative to the iPod root, the same form as the leftOut rows.
    if (match.hasMatch()) named << match.captured(1);
  }
  QCOMPARE(named, leftOut);
  // A linked folder counts as seen: the report must not claim the device folder is missing when it
  // is a link.
  QCOMPARE(logHas("iPod has no device folder."), !deviceFolderSeen);
  // What is really on the iPod still goes in.
  if (!links.join(' ').contains("iPod_Control=") && !links.join(' ').contains("Device="))
    QVERIFY(contents.names.contains(entryOf(root_ + "/iPod_Control/Device/SysInfo")));
}

void TestErrorReport::filesAboveTheLimitAreLeftOut() {
  putEverything();
  const QString big = root_ + "/iPod_Control/iTunes/iTunesDB.huge";
  const QString fifo = root_ + "/iPod_Control/Device/pipe";
  {
    // Sparse: it takes no room on the disk, and reading it would take long.
    QFile file(big);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Resizing to one byte over the limit makes a sparse file without writing its bytes.
    QVERIFY(file.resize(ReportArchive::kLargestEntryBytes + 1));
  }
  // A small file in the same folder shows the limit keeps ordinary files in.
  QVERIFY(writeFile(root_ + "/iPod_Control/iTunes/limit", QByteArray(1024, 'L')));
  // A FIFO would block a reader, so the report must skip it as not a plain file.
  QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
  const QString archive = report().BuildErrorReport();
  const ArchiveContents contents = readArchive(archive);
  QVERIFY(contents.readable);
  QVERIFY(!contents.names.contains(entryOf(big)));
  QVERIFY(!contents.names.contains(entryOf(fifo)));
  QVERIFY(contents.names.contains(entryOf(root_ + "/iPod_Control/iTunes/limit")));
  QVERIFY(logHas("Left out of the report: " + big + " is larger than 64 MB."));
  QVERIFY(logHas("Left out of the report: " + fifo + " is not a plain file."));
}

void TestErrorReport::unreadableFolderKeepsThePartialListing() {
  putEverything();
  const QString locked = root_ + "/iPod_Control/Music/F00";
  // With no permissions at all the folder cannot be read unless the user is root, which the next
  // lines check.
  QVERIFY(QFile::setPermissions(locked, QFileDevice::Permissions()));
  const bool readable = QDir(locked).isReadable();
  // Permissions are restored before skipping so the temporary folder can still be deleted.
  if (readable) QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  if (readable) QSKIP("This user reads every folder (root).");
  const ArchiveContents contents = readArchive(report().BuildErrorReport());
  // Permissions are restored right after the build so cleanup can delete the folder even if a
  // later check fails.
  QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
  QVERIFY(contents.readable);
  const QStringList listing = QString::fromUtf8(contents.entry("Songlift_DirList.txt")).split('\n');
  QVERIFY(listing.contains("DIR: " + root_ + "/iPod_Control/Music/F00/"));
  // The unreadable folder gets its DIR line and a "Could not be read" line, and the listing goes
  // on with the other folders.
  QVERIFY(listing.contains("Could not be read: " + root_ + "/iPod_Control/Music/F00/"));
  // Everything else is still listed.
  QVERIFY(listing.contains(root_ + "/iPod_Control/Device/SysInfo"));
  QVERIFY(listing.contains(root_ + "/iPod_Control/iTunes/iTunesDB"));
  // Unlike the link loop, a folder that cannot be read does log the no-file-data message.
  QVERIFY(logHas(catalogue_.text(Msg::ReportNoFileData)));
}

void TestErrorReport::archiveKeepsAskingWhileItPacksOneFile() {
  const QString file = base_->filePath("data.bin");
  // Four mebibytes of a varying byte pattern, so compressing and checking take many steps.
  QByteArray bytes(4 * 1024 * 1024, Qt::Uninitialized);
  for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 7919) >> 3);
  QVERIFY(writeFile(file, bytes));
  // The first pass lets the archive finish; the second cancels three questions after the file was
  // added.
  for (const bool cancel : {false, true}) {
    ReportArchive archive(base_->filePath("out.zip"));
    int asked = 0;
    int cancelFrom = std::numeric_limits<int>::max();
    // Each call counts a question and answers false from the cancelFrom-th one on; the int maximum
    // means never.
    archive.setKeepGoing([&] { return ++asked < cancelFrom; });
    QVERIFY(archive.open());
    QCOMPARE(archive.addFile(file, "data.bin"), ReportArchive::AddOutcome::Added);
    const int askedWhileMeasuring = asked;
    // Cancelling starts three questions after those asked while the file was added and measured.
    if (cancel) cancelFrom = asked + 3;
    QCOMPARE(archive.finish(), !cancel);
    QCOMPARE(archive.cancelled(), cancel);
    // One file, yet the window is asked again and again while it is compressed and checked.
    if (!cancel) QVERIFY2(asked - askedWhileMeasuring > 20, qPrintable(QString::number(asked - askedWhileMeasuring)));
    // A cancel is heeded at once, not after the file.
    if (cancel) QCOMPARE(asked, cancelFrom);
    // A cancelled finish leaves no archive; a finished one holds the exact bytes.
    QCOMPARE(QFileInfo::exists(base_->filePath("out.zip")), !cancel);
    if (!cancel) QCOMPARE(readArchive(base_->filePath("out.zip")).entry("data.bin"), bytes);
    // The archive is removed so the second pass starts without one.
    QFile::remove(base_->filePath("out.zip"));
  }
}

void TestErrorReport::attachFilesForACrash() {
  QStringList files{QStringLiteral("crash.txt")};
  report().ReportAttachFiles(files);  // no iPod anywhere: nothing is added
  QCOMPARE(files, QStringList{"crash.txt"});
  // Clears whatever the failed search showed, so the later check sees only new prompts.
  prompter_.clear();

  putEverything();
  // Drive "0" means no iPod is known, so ReportAttachFiles searches again and now finds the volume
  // with its iPod_Control/Music folder.
  state_.iPodDrive = QStringLiteral("0");
  QVERIFY(FakeVolumeLister::makeFolder(root_, "iPod_Control/Music"));
  report().ReportAttachFiles(files);
  // The archive's path is appended to the caller's list, after the files already there.
  QCOMPARE(files, (QStringList{"crash.txt", desktop("Songlift_Report.zip")}));
  QCOMPARE(state_.iPodDrive, root_);
  QVERIFY(prompter_.shown().isEmpty());
  QCOMPARE(view_.events.first(), QStringLiteral("log page"));
}

// The tests run under a core application, without a GUI.
QTEST_GUILESS_MAIN(TestErrorReport)
#include "tst_errorreport.moc"
