/*
 * Tests the step that checks downloaded update files and moves them into the program folder.
 * Fixture gives each test a temporary root with a program folder, a staging folder and a backup
 * path; entryFor computes the size, zlib CRC-32 and SHA-256 a control-file entry would list. The
 * tests cover checkStagedFile's verdicts and replaceProgramFiles writing new and nested files with
 * their permissions kept, reporting progress, putting every file back on failure or cancel, and
 * refusing targets outside the folder before touching anything.
 */
#include <zlib.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "support/updatefiles.h"

namespace {
// Yields the marker "<missing>" when the file cannot be opened, so a comparison fails visibly
// instead of matching empty content.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool writeFile(const QString& path, const QByteArray& bytes) {
  // Parent folders are created first, so nested paths such as "ReadMe.rtf/inside" are written in
  // one call.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

UpdateFile entryFor(const QString& path, const QByteArray& content) {
  UpdateFile entry;
  entry.path = path;
  entry.size = content.size();
  // crc32 with a null buffer returns zlib's initial value, and the outer call folds the content
  // into it, giving the standard CRC-32 of the bytes.
  entry.crc32 = static_cast<quint32>(
      crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(content.constData()), uInt(content.size())));
  entry.sha256 = QCryptographicHash::hash(content, QCryptographicHash::Sha256);
  return entry;
}

// A program folder, a folder of checked downloads and a folder for the old files.
struct Fixture {
  QTemporaryDir root;
  QString program = root.filePath(QStringLiteral("program"));
  QString staging = root.filePath(QStringLiteral("staging"));
  QString backup = root.filePath(QStringLiteral("backup"));

  Fixture() {
    QDir().mkpath(program);
    QDir().mkpath(staging);
  }
  StagedFile stage(const QString& path, const QByteArray& content) {
    // Staged files are named 0, 1, 2 and so on, so target paths with folders, or the same target
    // twice, never clash in the flat staging folder.
    const QString staged = QDir(staging).filePath(QString::number(count_++));
    writeFile(staged, content);
    // The entry describes the content actually written; a test that wants a mismatch checks
    // against another entry.
    return {entryFor(path, content), staged};
  }
  QString inProgram(const QString& path) const { return QDir(program).filePath(path); }

 private:
  int count_ = 0;
};
}  // namespace

class TestUpdateFiles : public QObject {
  Q_OBJECT
 private slots:
  void stagedFileCheck_data();
  void stagedFileCheck();
  void filesAreReplacedKeepingPermissions();
  void failedReplaceRestoresEveryFile();
  void replaceTellsProgressAndStopsWhenAsked();
  void targetsOutsideTheFolderAreRefusedBeforeAnyChange_data();
  void targetsOutsideTheFolderAreRefusedBeforeAnyChange();
};

void TestUpdateFiles::stagedFileCheck_data() {
  QTest::addColumn<QByteArray>("downloaded");
  QTest::addColumn<StagedFileCheck>("expected");
  QTest::newRow("the listed bytes") << QByteArray("program bytes") << StagedFileCheck::Ok;
  // Same length as the listed bytes, so the size passes and only the checksum catches the change;
  // the longer and empty rows show that a wrong size is reported first.
  QTest::newRow("one byte changed") << QByteArray("program bytez") << StagedFileCheck::WrongChecksum;
  QTest::newRow("one byte more") << QByteArray("program bytes!") << StagedFileCheck::WrongSize;
  QTest::newRow("empty") << QByteArray() << StagedFileCheck::WrongSize;
}

void TestUpdateFiles::stagedFileCheck() {
  QFETCH(QByteArray, downloaded);
  QFETCH(StagedFileCheck, expected);
  Fixture f;
  const StagedFile staged = f.stage(QStringLiteral("songlift"), downloaded);
  // The check is against the entry for "program bytes", not the entry stage made for the
  // downloaded bytes.
  QCOMPARE(checkStagedFile(staged.stagedPath, entryFor(QStringLiteral("songlift"), "program bytes")), expected);
}

void TestUpdateFiles::filesAreReplacedKeepingPermissions() {
  Fixture f;
  QVERIFY(writeFile(f.inProgram(QStringLiteral("songlift")), "old"));
  const auto executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup;
  QVERIFY(QFile::setPermissions(f.inProgram(QStringLiteral("songlift")), executable));
  const ReplaceResult result = replaceProgramFiles(
      f.program, {f.stage(QStringLiteral("songlift"), "new"), f.stage(QStringLiteral("docs/a/b.txt"), "deep")},
      f.backup);
  QVERIFY(result.ok);
  QCOMPARE(readAll(f.inProgram(QStringLiteral("songlift"))), QByteArray("new"));
  QCOMPARE(readAll(f.inProgram(QStringLiteral("docs/a/b.txt"))), QByteArray("deep"));
  // Owner, group and others; the "user" bits only mirror the owner's for the running user.
  const auto ownerGroupOther = QFileDevice::Permissions::fromInt(0x7077);
  QCOMPARE(QFile::permissions(f.inProgram(QStringLiteral("songlift"))) & ownerGroupOther, executable & ownerGroupOther);
  // No temporary file is left beside the replaced ones.
  QCOMPARE(QDir(f.program).entryList(QDir::Files | QDir::Hidden), QStringList({"songlift"}));
}

void TestUpdateFiles::failedReplaceRestoresEveryFile() {
  Fixture f;
  QVERIFY(writeFile(f.inProgram(QStringLiteral("songlift")), "old program"));
  // A target that cannot become a file: a folder of that name with something in it.
  QVERIFY(writeFile(f.inProgram(QStringLiteral("ReadMe.rtf/inside")), "x"));
  const ReplaceResult result = replaceProgramFiles(
      f.program,
      {f.stage(QStringLiteral("songlift"), "new program"), f.stage(QStringLiteral("help/new.html"), "new help"),
       f.stage(QStringLiteral("ReadMe.rtf"), "new read-me")},
      f.backup);
  QVERIFY(!result.ok);
  QCOMPARE(result.failedPath, QStringLiteral("ReadMe.rtf"));
  // No unrestored path means every earlier change was undone: the old program is back and the new
  // help file is gone.
  QVERIFY(result.notRestoredPath.isEmpty());
  QCOMPARE(readAll(f.inProgram(QStringLiteral("songlift"))), QByteArray("old program"));
  QVERIFY(!QFile::exists(f.inProgram(QStringLiteral("help/new.html"))));
  QCOMPARE(readAll(f.inProgram(QStringLiteral("ReadMe.rtf/inside"))), QByteArray("x"));
}

void TestUpdateFiles::replaceTellsProgressAndStopsWhenAsked() {
  for (const int stopAfter : {0, 2}) {
    Fixture f;
    QVERIFY(writeFile(f.inProgram(QStringLiteral("songlift")), "old program"));
    QList<StagedFile> staged{f.stage(QStringLiteral("songlift"), "new program")};
    // One replaced file plus four new ones makes the total of 5 the callback expects.
    for (int i = 0; i < 4; ++i) staged << f.stage(QStringLiteral("help/%1.html").arg(i), "help");
    QList<qsizetype> told;
    const ReplaceResult result = replaceProgramFiles(f.program, staged, f.backup, [&](qsizetype done, qsizetype total) {
      told << done;
      // Returning false asks the run to stop; done starts at 1, so with stopAfter 0 it never
      // stops, and with 2 it stops after the second file.
      return total == 5 && done != stopAfter;
    });
    if (stopAfter == 0) {
      QVERIFY(result.ok);
      QCOMPARE(told, (QList<qsizetype>{1, 2, 3, 4, 5}));
      QCOMPARE(readAll(f.inProgram(QStringLiteral("songlift"))), QByteArray("new program"));
      continue;
    }
    // Stopped after the second file: both are put back, and no file of the update stays.
    QVERIFY(!result.ok);
    QVERIFY(result.cancelled);
    QVERIFY(result.notRestoredPath.isEmpty());
    QCOMPARE(told, (QList<qsizetype>{1, 2}));
    QCOMPARE(readAll(f.inProgram(QStringLiteral("songlift"))), QByteArray("old program"));
    QVERIFY(!QFile::exists(f.inProgram(QStringLiteral("help/0.html"))));
  }
}

void TestUpdateFiles::targetsOutsideTheFolderAreRefusedBeforeAnyChange_data() {
  QTest::addColumn<QString>("path");
  QTest::newRow("through a linked folder") << "linked/songlift";
  QTest::newRow("a linked file") << "link-to-file";
  QTest::newRow("parent part") << "../outside/songlift";
}

void TestUpdateFiles::targetsOutsideTheFolderAreRefusedBeforeAnyChange() {
  QFETCH(QString, path);
  Fixture f;
  const QString outside = f.root.filePath(QStringLiteral("outside"));
  QVERIFY(writeFile(QDir(outside).filePath(QStringLiteral("songlift")), "outside"));
  // A folder link and a file link inside the program folder point outside, so these targets look
  // relative yet resolve elsewhere.
  QVERIFY(QFile::link(outside, f.inProgram(QStringLiteral("linked"))));
  QVERIFY(QFile::link(QDir(outside).filePath(QStringLiteral("songlift")), f.inProgram(QStringLiteral("link-to-file"))));
  QVERIFY(writeFile(f.inProgram(QStringLiteral("songlift")), "old"));
  const ReplaceResult result =
      replaceProgramFiles(f.program, {f.stage(QStringLiteral("songlift"), "new"), f.stage(path, "escaped")}, f.backup);
  QVERIFY(!result.ok);
  QCOMPARE(result.failedPath, path);
  // The check comes before the first file is touched.
  QCOMPARE(readAll(f.inProgram(QStringLiteral("songlift"))), QByteArray("old"));
  QCOMPARE(readAll(QDir(outside).filePath(QStringLiteral("songlift"))), QByteArray("outside"));
}

QTEST_GUILESS_MAIN(TestUpdateFiles)
#include "tst_updatefiles.moc"
