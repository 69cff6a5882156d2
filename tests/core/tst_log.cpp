/*
 * Checks the Log class against real files in a new temporary folder for each test. Each test
 * builds a Log on a path and calls AppendLog, loadFromFile, clearLogfile, SaveLogReporting or the
 * sync-message calls. It then compares the in-memory lines, the emitted signals and the exact
 * bytes on disk. Expected contents come from hex literals or from expectedFile, which encodes
 * without using Log, so any change in Log's file format shows up as a byte mismatch. Outside
 * writers, held locks and vanished folders are staged with plain QFile, FileLock and QDir calls
 * between Log calls, so the order of steps in each test is the scenario itself.
 */
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include "core/catalogue.h"
#include "core/log.h"
#include "platform/filelock.h"
#include "support/scriptedprompter.h"

namespace {

// Returns a marker rather than an empty array when the file cannot be opened, so a missing file
// never compares equal to an expected empty file.
QByteArray readAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return QByteArray("<unreadable>");
  return f.readAll();
}

// Truncates first so the new bytes replace the whole file. It fails if the open fails or fewer
// bytes are written than given, and callers wrap it in QVERIFY.
bool writeAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Independent of the code under test: spelled through Qt's own UTF-16 LE encoder.
QByteArray expectedFile(const QStringList& lines) {
  QStringEncoder utf16(QStringConverter::Utf16LE);
  // Lines are joined with CR LF and get no trailing break. So {"a","b"} gives FF FE, 61 00, 0D 00
  // 0A 00, 62 00, and an empty list yields only the two mark bytes.
  return QByteArray("\xFF\xFE", 2) + QByteArray(utf16.encode(lines.join(QStringLiteral("\r\n"))));
}

}  // namespace

// One catalogue is shared by every test, and a new temporary folder is made for each test and data
// row, so the log file always starts absent.
class TestLog : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before all tests; every Log built below uses this catalogue.
  void initTestCase() { catalogue_.load(QStringLiteral("ENG"), QStringLiteral("4.2")); }
  void init() {
    // init runs before each test function and each data row. Resetting destroys the previous
    // QTemporaryDir, which removes its folder, so no file carries over between rows.
    dir_.reset(new QTemporaryDir);
    QVERIFY(dir_->isValid());
  }

  void appendWritesFile_data();
  void appendWritesFile();
  void appendKeepsTheFileInPlace();
  void appendAfterOutsideChange_data();
  void appendAfterOutsideChange();
  void twoLogsShareOneFile();
  void linesWaitForTheLock();
  void loadContinuesEarlierLog_data();
  void loadContinuesEarlierLog();
  // Reuses the loading rows so the same earlier files are checked both with and without
  // loadFromFile.
  void appendWithoutLoadingKeepsEarlierLog_data() { loadContinuesEarlierLog_data(); }
  void appendWithoutLoadingKeepsEarlierLog();
  void failedWriteIsSilentUntilReportingSave_data();
  void failedWriteIsSilentUntilReportingSave();
  void reportingSaveFailureTellsTheUser();
  void clearLogfile_data();
  void clearLogfile();
  void clearThatCannotBeDoneKeepsTheLines();
  void syncMessagesStayOffTheLog();
  void aLogWithoutFileKeepsItsLinesInMemory();

 private:
  // Valid only after init has created dir_; within one row every call returns the same path.
  QString logPath() const { return dir_->filePath(QStringLiteral("songlift4.log")); }

  Catalogue catalogue_;
  // Held by pointer so init can replace it for each row.
  std::unique_ptr<QTemporaryDir> dir_;
};

void TestLog::appendWritesFile_data() {
  QTest::addColumn<QStringList>("appended");
  QTest::addColumn<QStringList>("lines");
  QTest::addColumn<QByteArray>("bytes");

  // Each row gives the texts passed to AppendLog, the lines Log must hold and signal, and the
  // exact file bytes including the FF FE mark.
  QTest::newRow("one line") << QStringList{"ab"} << QStringList{"ab"} << QByteArray::fromHex("fffe 6100 6200");
  QTest::newRow("two lines") << QStringList{"a", "b"} << QStringList{"a", "b"}
                             << QByteArray::fromHex("fffe 6100 0d000a00 6200");
  QTest::newRow("text with CR LF makes two lines")
      << QStringList{"a\r\nb"} << QStringList{"a", "b"} << QByteArray::fromHex("fffe 6100 0d000a00 6200");
  // CR LF, a lone LF and a lone CR all split lines, but the file always gets CR LF, so a\nb\rc
  // becomes three lines.
  QTest::newRow("lone LF and CR break lines too") << QStringList{"a\nb\rc"} << QStringList{"a", "b", "c"}
                                                  << QByteArray::fromHex("fffe 6100 0d000a00 6200 0d000a00 6300");
  // An empty text still counts as one line but adds no bytes, so the file is only the mark.
  QTest::newRow("empty text alone") << QStringList{""} << QStringList{""} << QByteArray::fromHex("fffe");
  // The log holds one (empty) line although the file shows only the mark: the next line still
  // needs its break in front.
  QTest::newRow("empty text, then a line")
      << QStringList{"", "x"} << QStringList{"", "x"} << QByteArray::fromHex("fffe 0d000a00 7800");
  QTest::newRow("empty text as spacer") << QStringList{"a", "", "b"} << QStringList{"a", "", "b"}
                                        << QByteArray::fromHex("fffe 6100 0d000a00 0d000a00 6200");
  QTest::newRow("last line empty") << QStringList{"a", ""} << QStringList{"a", ""}
                                   << QByteArray::fromHex("fffe 6100 0d000a00");
  // A trailing break yields an empty line after it: "a\r\n" then "b" gives a, empty, b, hence two
  // CR LF pairs in the bytes.
  QTest::newRow("text ending in a break") << QStringList{"a\r\n", "b"} << QStringList{"a", "", "b"}
                                          << QByteArray::fromHex("fffe 6100 0d000a00 0d000a00 6200");
  // Ü and € take one UTF-16 unit each, while the character above the BMP is written as a surrogate
  // pair of two units.
  QTest::newRow("beyond Latin-1 and the BMP")
      << QStringList{QString::fromUtf8("Ü€"), QString::fromUtf8("\xF0\x9D\x84\x9E")}
      << QStringList{QString::fromUtf8("Ü€"), QString::fromUtf8("\xF0\x9D\x84\x9E")}
      << QByteArray::fromHex("fffe dc00 ac20 0d000a00 34d8 1edd");
}

// linesAppended may carry several lines per emission, so the spied arguments are concatenated
// before comparing with the full list.
void TestLog::appendWritesFile() {
  QFETCH(QStringList, appended);
  QFETCH(QStringList, lines);
  QFETCH(QByteArray, bytes);

  Log log(catalogue_, logPath());
  QSignalSpy spy(&log, &Log::linesAppended);
  QStringList signalled;
  for (const QString& text : appended) log.AppendLog(text);
  // Argument 0 of each emission is a QStringList; concatenated in emission order it must reproduce
  // lines exactly.
  for (const QList<QVariant>& args : spy) signalled += args.at(0).toStringList();

  QCOMPARE(log.lines(), lines);
  QCOMPARE(signalled, lines);
  QCOMPARE(readAll(logPath()), bytes);
  // A successful write leaves the not-saved flag clear.
  QVERIFY(!log.LogNotSaved());
}

// Adding to the end must not replace the file; a reader that holds it open sees the new line.
void TestLog::appendKeepsTheFileInPlace() {
  Log log(catalogue_, logPath());
  log.AppendLog(QStringLiteral("first"));
  QFile reader(logPath());
  QVERIFY(reader.open(QIODevice::ReadOnly));
  QCOMPARE(reader.readAll(), expectedFile({"first"}));

  log.AppendLog(QStringLiteral("second"));
  // The same open handle is rewound rather than reopened. If Log replaced the file instead of
  // appending, this handle could keep showing the old bytes.
  QVERIFY(reader.seek(0));
  QCOMPARE(reader.readAll(), expectedFile({"first", "second"}));
}

// Each row names an outside change applied in appendAfterOutsideChange and the lines the file must
// hold before this log's next line.
void TestLog::appendAfterOutsideChange_data() {
  QTest::addColumn<QString>("change");
  QTest::addColumn<QStringList>("kept");
  const QStringList before{"01.02.2024 10:00:00  Songlift 4.2 started.",
                           "01.02.2024 10:05:00  Started scanning iPod on drive /media/ipod:"};
  QStringList edited = before;
  // Same length as before, so a check on file size alone would not notice the edit.
  edited[0].replace(QLatin1String("started"), QLatin1String("STARTED"));
  QTest::newRow("another writer added a line") << "grow" << before + QStringList{"z"};
  QTest::newRow("edited, same size") << "edit" << edited;
  // A file left holding only the mark means another writer cleared it, so this log's earlier lines
  // must not come back.
  QTest::newRow("cleared by another writer") << "mark only" << QStringList{};
  // Nothing of anyone's is left on disk: the lines this log holds come back.
  QTest::newRow("deleted") << "delete" << before;
  QTest::newRow("cut to nothing") << "empty" << before;
  // Read as a start-up would read it and kept, now in this program's format.
  QTest::newRow("saved as UTF-8 by an editor") << "utf-8" << QStringList{QString::fromUtf8("café"), "b"};
  // One extra byte makes the UTF-16 data odd in length; the expected result is this log's own
  // lines, as for a deleted file.
  QTest::newRow("cut inside a character") << "odd" << before;
}

// Whatever happened to the file, the next line goes after what it holds and loses nothing.
void TestLog::appendAfterOutsideChange() {
  QFETCH(QString, change);
  QFETCH(QStringList, kept);
  const QStringList before{"01.02.2024 10:00:00  Songlift 4.2 started.",
                           "01.02.2024 10:05:00  Started scanning iPod on drive /media/ipod:"};

  Log log(catalogue_, logPath());
  for (const QString& line : before) log.AppendLog(line);
  // Sets the baseline that the outside change then alters.
  QCOMPARE(readAll(logPath()), expectedFile(before));

  // Each branch changes the file with plain QFile calls, bypassing Log and its lock.
  if (change == QLatin1String("grow")) {
    QFile f(logPath());
    QVERIFY(f.open(QIODevice::Append));
    // Appends a CR LF and the line z in the file's own UTF-16 LE encoding, as another writer
    // would.
    f.write(QByteArray::fromHex("0d000a00 7a00"));
  } else if (change == QLatin1String("edit")) {
    QStringList edited = before;
    edited[0].replace(QLatin1String("started"), QLatin1String("STARTED"));
    QVERIFY(writeAll(logPath(), expectedFile(edited)));
  } else if (change == QLatin1String("mark only")) {
    // Leaves only the two mark bytes, the same state clearLogfile produces.
    QVERIFY(writeAll(logPath(), QByteArray("\xFF\xFE", 2)));
  } else if (change == QLatin1String("delete")) {
    QVERIFY(QFile::remove(logPath()));
  } else if (change == QLatin1String("empty")) {
    QVERIFY(writeAll(logPath(), QByteArray()));
  } else if (change == QLatin1String("utf-8")) {
    QVERIFY(writeAll(logPath(), QByteArray("caf\xC3\xA9\nb")));
  } else if (change == QLatin1String("odd")) {
    // Adds a single byte after valid contents so the length becomes odd.
    QVERIFY(writeAll(logPath(), expectedFile(before) + QByteArray("\x41", 1)));
  }

  log.AppendLog(QStringLiteral("third"));
  // The file must now read kept followed by the new line; for the delete row that is the two
  // earlier lines plus third.
  QCOMPARE(readAll(logPath()), expectedFile(kept + QStringList{"third"}));
  log.AppendLog(QStringLiteral("fourth"));
  QCOMPARE(readAll(logPath()), expectedFile(kept + QStringList{"third", "fourth"}));
  // The log page goes on showing this log's own lines.
  QCOMPARE(log.lines(), before + QStringList({"third", "fourth"}));
  QVERIFY(!log.LogNotSaved());
}

// The window and the command line as two logs on one file: each adds its lines to the end, a clear
// by one empties the file for both, and neither brings back what the other cleared.
void TestLog::twoLogsShareOneFile() {
  QVERIFY(writeAll(logPath(), expectedFile({"earlier"})));
  Log window(catalogue_, logPath());
  // window loads the earlier line. cli is created only after window's first append, so its load
  // sees both lines.
  window.loadFromFile();
  window.AppendLog(QStringLiteral("window 1"));
  Log cli(catalogue_, logPath());
  cli.loadFromFile();
  QCOMPARE(cli.lines(), (QStringList{"earlier", "window 1"}));
  // A two-line text from cli lands as two adjacent lines between window's appends.
  cli.AppendLog(QStringLiteral("cli 1\r\ncli 1 result"));
  window.AppendLog(QStringLiteral("window 2"));
  QCOMPARE(readAll(logPath()), expectedFile({"earlier", "window 1", "cli 1", "cli 1 result", "window 2"}));

  // Clearing empties cli's memory and leaves the file with only the mark.
  cli.clearLogfile();
  QVERIFY(cli.lines().isEmpty());
  QCOMPARE(readAll(logPath()), QByteArray::fromHex("fffe"));
  window.AppendLog(QStringLiteral("window 3"));
  // The empty text gives the empty middle line in the expected file.
  cli.AppendLog(QString());
  cli.AppendLog(QStringLiteral("cli 2"));
  QCOMPARE(readAll(logPath()), expectedFile({"window 3", "", "cli 2"}));
  // window's list keeps the lines cli cleared; only the file was emptied.
  QCOMPARE(window.lines(), (QStringList{"earlier", "window 1", "window 2", "window 3"}));

  window.clearLogfile();
  QCOMPARE(readAll(logPath()), QByteArray::fromHex("fffe"));
  cli.AppendLog(QStringLiteral("cli 3"));
  window.AppendLog(QStringLiteral("window 4"));
  // After window clears, neither log reinserts lines it appended before the clear.
  QCOMPARE(readAll(logPath()), expectedFile({"cli 3", "window 4"}));
  QVERIFY(!window.LogNotSaved() && !cli.LogNotSaved());

  // A fresh start shows what both wrote.
  Log next(catalogue_, logPath());
  next.loadFromFile();
  QCOMPARE(next.lines(), (QStringList{"cli 3", "window 4"}));
}

// While another writer holds the lock the file is not touched; the lines wait and follow what the
// other writer added, and the reporting save clears the flag.
void TestLog::linesWaitForTheLock() {
  Log window(catalogue_, logPath());
  window.AppendLog(QStringLiteral("window 1"));
  Log cli(catalogue_, logPath());
  {
    // Takes the same lock file Log uses, without waiting, and holds it until the inner block ends.
    FileLock other(Log::lockPathFor(logPath()));
    QVERIFY(other.lock(std::chrono::milliseconds(0)));
    // This append cannot get the lock, so the line stays in memory, the flag goes up and the file
    // keeps its earlier content.
    window.AppendLog(QStringLiteral("window 2"));
    QVERIFY(window.LogNotSaved());
    QCOMPARE(readAll(logPath()), expectedFile({"window 1"}));
  }
  // The lock is now free and cli writes first, so window's held line must come after cli 1.
  cli.AppendLog(QStringLiteral("cli 1"));
  QCOMPARE(readAll(logPath()), expectedFile({"window 1", "cli 1"}));

  ScriptedPrompter prompter;
  // The reporting save writes the held line and succeeds without showing a box.
  QVERIFY(window.SaveLogReporting(prompter));
  QVERIFY(!window.LogNotSaved());
  QVERIFY(prompter.shown().isEmpty());
  QCOMPARE(readAll(logPath()), expectedFile({"window 1", "cli 1", "window 2"}));
  // Nothing is left to write: a second save adds nothing.
  QVERIFY(window.SaveLogReporting(prompter));
  QCOMPARE(readAll(logPath()), expectedFile({"window 1", "cli 1", "window 2"}));
  // No lock file remains once the writes are done.
  QVERIFY(!QFile::exists(Log::lockPathFor(logPath())));
}

void TestLog::loadContinuesEarlierLog_data() {
  QTest::addColumn<QByteArray>("earlier");
  QTest::addColumn<QStringList>("lines");

  QTest::newRow("this program's format") << expectedFile({"-----", "old start", "", "old run"})
                                         << QStringList{"-----", "old start", "", "old run"};
  QTest::newRow("last line empty") << expectedFile({"a", ""}) << QStringList{"a", ""};
  // Mark only and a zero-byte file both load as no lines.
  QTest::newRow("mark only") << QByteArray("\xFF\xFE", 2) << QStringList{};
  QTest::newRow("empty file") << QByteArray() << QStringList{};
  // An unpaired high surrogate is kept as is, not dropped or replaced.
  QTest::newRow("lone surrogate kept") << QByteArray::fromHex("fffe 6100 00d8 6200")
                                       << QStringList{QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b")};
  // A big-endian mark is recognised, and the units read as a, a CR LF break, then Ü.
  QTest::newRow("UTF-16 big endian") << QByteArray::fromHex("feff 0061 000d 000a 00dc")
                                     << QStringList{"a", QString::fromUtf8("Ü")};
  QTest::newRow("UTF-8 without mark, LF breaks")
      << QByteArray("caf\xC3\xA9\nna\xC3\xAFve") << QStringList{QString::fromUtf8("café"), QString::fromUtf8("naïve")};
  QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF\xC3\x9C\r\nb")
                                   << QStringList{QString::fromUtf8("Ü"), "b"};
  // Bytes that are not valid UTF-8 fall back to Latin-1, so E9 reads as é.
  QTest::newRow("not UTF-8: Latin-1") << QByteArray("caf\xE9\r\nb") << QStringList{QString::fromUtf8("café"), "b"};
  // Larger than the pieces a foreign log is rewritten in: a character and a CR LF across their edges.
  const qsizetype piece = 1024 * 1024;
  // With piece - 1 a's, the two bytes of é sit at offsets piece - 1 and piece, straddling the
  // first edge. Then piece - 2 b's put CR at 2·piece - 1 and LF at 2·piece, across the second
  // edge.
  QTest::newRow("UTF-8 over several pieces")
      << QByteArray(piece - 1, 'a') + "\xC3\xA9" + QByteArray(piece - 2, 'b') + "\r\nend"
      << QStringList{QString(piece - 1, 'a') + QChar(0xE9) + QString(piece - 2, 'b'), "end"};
  // The invalid byte sits one and a half pieces in, so the expected result reads the whole file as
  // Latin-1 although the first piece alone is valid UTF-8.
  QTest::newRow("not UTF-8 only after the first piece")
      << QByteArray(piece + piece / 2, 'a') + "\xE9\nz"
      << QStringList{QString(piece + piece / 2, 'a') + QChar(0xE9), "z"};
  // The CR breaks the line and the lone trailing byte is dropped, so the last line is empty.
  QTest::newRow("UTF-16 big endian, odd end") << QByteArray::fromHex("feff 0061 000d 00") << QStringList{"a", ""};
}

// The command line adds its lines without reading the old ones; a log in another encoding is
// rewritten in this program's format with them as a start-up would have read it.
void TestLog::appendWithoutLoadingKeepsEarlierLog() {
  QFETCH(QByteArray, earlier);
  QFETCH(QStringList, lines);
  QVERIFY(writeAll(logPath(), earlier));
  Log log(catalogue_, logPath());
  log.AppendLog(QStringLiteral("new start"));
  log.AppendLog(QStringLiteral("new run"));
  // Without loadFromFile, memory holds only this log's own lines, yet the file keeps the earlier
  // contents re-encoded in front of them.
  QCOMPARE(log.lines(), QStringList({"new start", "new run"}));
  // On mismatch only the expression is reported, not the arrays, which run to megabytes for the
  // large rows.
  QVERIFY(readAll(logPath()) == expectedFile(lines + QStringList({"new start", "new run"})));
  QVERIFY(!log.LogNotSaved());
}

void TestLog::loadContinuesEarlierLog() {
  QFETCH(QByteArray, earlier);
  QFETCH(QStringList, lines);
  QVERIFY(writeAll(logPath(), earlier));

  Log log(catalogue_, logPath());
  // loaded must fire exactly once per loadFromFile.
  QSignalSpy loaded(&log, &Log::loaded);
  log.loadFromFile();
  QCOMPARE(loaded.count(), 1);
  QCOMPARE(log.lines(), lines);

  log.AppendLog(QStringLiteral("new start"));
  log.AppendLog(QStringLiteral("new run"));
  QCOMPARE(log.lines(), lines + QStringList({"new start", "new run"}));
  // Compared with Log::fileBytes, so whatever form the earlier file had, the whole file is now in
  // Log's own format.
  QCOMPARE(readAll(logPath()), Log::fileBytes(log.lines()));
  QVERIFY(!log.LogNotSaved());

  // And the next start reads back what this one wrote.
  Log next(catalogue_, logPath());
  // A second Log loading the same file must read back exactly what the first one holds.
  next.loadFromFile();
  QCOMPARE(next.lines(), log.lines());
}

void TestLog::failedWriteIsSilentUntilReportingSave_data() {
  QTest::addColumn<bool>("folderIsAFile");
  QTest::newRow("folder missing") << false;
  QTest::newRow("folder is a regular file") << true;
}

void TestLog::failedWriteIsSilentUntilReportingSave() {
  QFETCH(bool, folderIsAFile);
  // The folder is never created, and in one row a regular file takes its name, so opening the log
  // file fails.
  const QString folder = dir_->filePath(QStringLiteral("Songlift4"));
  const QString path = folder + QStringLiteral("/songlift4.log");
  if (folderIsAFile) QVERIFY(writeAll(folder, "not a folder"));

  Log log(catalogue_, path);
  log.AppendLog(QStringLiteral("lost for now"));
  QVERIFY(log.LogNotSaved());
  log.AppendLog(QStringLiteral("still going"));
  QVERIFY(log.LogNotSaved());
  QCOMPARE(log.lines(), (QStringList{"lost for now", "still going"}));
  // Failure is silent: lines still go into memory and the flag is set, but no file appears.
  QVERIFY(!QFile::exists(path));

  // The folder comes back: the next line writes the whole log but the flag waits for a reporting save.
  if (folderIsAFile) QVERIFY(QFile::remove(folder));
  QVERIFY(QDir().mkpath(folder));
  log.AppendLog(QStringLiteral("written"));
  QCOMPARE(readAll(path), expectedFile({"lost for now", "still going", "written"}));
  QVERIFY(log.LogNotSaved());

  ScriptedPrompter prompter;
  // The save succeeds, clears the flag, shows no box and leaves the contents unchanged.
  QVERIFY(log.SaveLogReporting(prompter));
  QVERIFY(!log.LogNotSaved());
  QVERIFY(prompter.shown().isEmpty());
  QCOMPARE(readAll(path), expectedFile({"lost for now", "still going", "written"}));

  // Failing in the middle of a log: the file gets everything once it can be written again.
  QVERIFY(QFile::remove(path));
  // A folder at the log's own path makes the file unopenable after it had existed.
  QVERIFY(QDir().mkdir(path));
  log.AppendLog(QStringLiteral("blocked"));
  QVERIFY(log.LogNotSaved());
  QVERIFY(QDir().rmdir(path));
  log.AppendLog(QStringLiteral("free again"));
  // The blocked line is written together with the next one, in order, after all earlier lines.
  QCOMPARE(readAll(path), expectedFile({"lost for now", "still going", "written", "blocked", "free again"}));
}

void TestLog::reportingSaveFailureTellsTheUser() {
  // The parent folder is never created, so every write fails.
  const QString path = dir_->filePath(QStringLiteral("missing/songlift4.log"));
  Log log(catalogue_, path);
  log.AppendLog(QStringLiteral("a line"));
  QVERIFY(log.LogNotSaved());

  ScriptedPrompter prompter;
  // Returns false, keeps the flag and lines, and shows exactly one information box that asks no
  // question.
  QVERIFY(!log.SaveLogReporting(prompter));
  QVERIFY(log.LogNotSaved());
  QCOMPARE(log.lines(), QStringList{"a line"});
  QCOMPARE(prompter.shown().size(), 1);
  const ScriptedPrompter::Shown& box = prompter.shown().first();
  // The text is compared exactly, including the CR LF breaks around the path.
  QCOMPARE(box.text, QStringLiteral("The log file could not be saved to \r\n") + path +
                         QStringLiteral("\r\n\r\nAll messages will be lost after quitting Songlift."));
  QCOMPARE(box.caption, QStringLiteral("Error"));
  QCOMPARE(box.icon, MessageIcon::Information);
  QVERIFY(!box.question);
}

void TestLog::clearLogfile_data() {
  QTest::addColumn<bool>("fileExists");
  QTest::newRow("file on disk") << true;
  QTest::newRow("no file") << false;
}

void TestLog::clearLogfile() {
  QFETCH(bool, fileExists);
  // The no-file row uses a path inside a missing folder, so the clear has nothing to empty.
  const QString path = fileExists ? logPath() : dir_->filePath(QStringLiteral("missing/songlift4.log"));
  Log log(catalogue_, path);
  log.AppendLog(QStringLiteral("one"));
  log.AppendLog(QStringLiteral("two"));
  QSignalSpy cleared(&log, &Log::cleared);

  log.clearLogfile();

  // Without a file the clear does nothing: the lines stay, no cleared signal fires and no file is
  // created.
  if (!fileExists) {
    QCOMPARE(log.lines(), (QStringList{"one", "two"}));
    QCOMPARE(cleared.count(), 0);
    QVERIFY(!QFile::exists(path));
    return;
  }
  QVERIFY(log.lines().isEmpty());
  QCOMPARE(cleared.count(), 1);
  QCOMPARE(readAll(path), QByteArray::fromHex("fffe"));
  log.AppendLog(QStringLiteral("x"));
  // After clearing, the first line follows the mark with no break in front, so x gives FF FE 78
  // 00.
  QCOMPARE(readAll(path), QByteArray::fromHex("fffe 7800"));
}

// Another writer holds the file for longer than a clear waits: nothing is emptied, neither the file
// nor the log page, and the log goes on as before.
void TestLog::clearThatCannotBeDoneKeepsTheLines() {
  Log log(catalogue_, logPath());
  log.AppendLog(QStringLiteral("one"));
  QSignalSpy cleared(&log, &Log::cleared);
  {
    FileLock other(Log::lockPathFor(logPath()));
    QVERIFY(other.lock(std::chrono::milliseconds(0)));
    // Called while other holds the lock; the checks below require the clear to give up and change
    // nothing.
    log.clearLogfile();
  }
  QCOMPARE(cleared.count(), 0);
  QCOMPARE(log.lines(), QStringList{"one"});
  QCOMPARE(readAll(logPath()), expectedFile({"one"}));
  // Once the lock is free, appending resumes after the kept line.
  log.AppendLog(QStringLiteral("two"));
  QCOMPARE(readAll(logPath()), expectedFile({"one", "two"}));
  QVERIFY(!log.LogNotSaved());
}

void TestLog::syncMessagesStayOffTheLog() {
  Log log(catalogue_, logPath());
  log.AppendLog(QStringLiteral("log line"));
  QSignalSpy added(&log, &Log::syncMessageAdded);

  // Sync messages go to their own list. An empty one is kept, and a CR LF text splits into two
  // entries.
  log.AddSyncMessage(QStringLiteral("Searching iPod"));
  log.AddSyncMessage(QString());
  log.AddSyncMessage(QStringLiteral("a\r\nb"));
  QCOMPARE(log.syncMessages(), (QStringList{"Searching iPod", "", "a", "b"}));
  // syncMessageAdded fires once per call, three times here, although four entries are added.
  QCOMPARE(added.count(), 3);
  QCOMPARE(log.lines(), QStringList{"log line"});
  // The file still holds only the log line.
  QCOMPARE(readAll(logPath()), expectedFile({"log line"}));

  log.clearSyncMessages();
  QVERIFY(log.syncMessages().isEmpty());
}

// A log without a file path writes nothing anywhere (no lock file in the working folder either),
// keeps its lines, and has nothing to report as unsaved.
void TestLog::aLogWithoutFileKeepsItsLinesInMemory() {
  const QString previous = QDir::currentPath();
  // Makes the empty temporary folder the working folder, so any file Log created for an empty path
  // would show in the final listing.
  QVERIFY(QDir::setCurrent(dir_->path()));
  {
    Log log(catalogue_, QString());
    log.loadFromFile();
    QSignalSpy appended(&log, &Log::linesAppended);
    log.AppendLog(QStringLiteral("one\r\ntwo"));
    QCOMPARE(log.lines(), (QStringList{"one", "two"}));
    QCOMPARE(appended.count(), 1);
    QVERIFY(!log.LogNotSaved());
    ScriptedPrompter prompter;
    // With nothing to save, the reporting save succeeds without a box.
    QVERIFY(log.SaveLogReporting(prompter));
    QVERIFY(prompter.shown().isEmpty());
  }
  // Restores the working folder before the check so later tests are unaffected.
  QVERIFY(QDir::setCurrent(previous));
  // Hidden entries are listed too, so a dot-named lock file would also fail the check.
  QCOMPARE(QDir(dir_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

// Runs the tests without a GUI application object; the moc include supplies the meta-object for
// TestLog.
QTEST_GUILESS_MAIN(TestLog)
#include "tst_log.moc"
