/*
 * Tests copying a file into place without ever replacing an existing name and without leaving
 * partial files. It covers copyFileSafely, writeNewFileSafely, StagedCopy with flushCopies and
 * later naming, and the cleanup of left-over temporaries. Each test writes its source into a
 * folder shared for the run and copies into a "target" folder that init() recreates and cleanup()
 * removes. cleanup() also unmounts any tmpfs laid over that folder and restores its permissions.
 * Most checks end by listing every name left in the target folder, so a stray temporary file fails
 * the test. Cases that need tmpfs mounts skip without root. The privilege-drop case and the
 * killed-copy cases run the copy in a forked child.
 */
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <memory>
#include <vector>

#include "platform/safecopy.h"
#include "platform/temporaryfile.h"
#include "support/songfiles.h"

// Lets SafeCopyStatus be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(SafeCopyStatus)

namespace {

QByteArray patternBytes(qint64 size) {
  QByteArray bytes(size, Qt::Uninitialized);
  // 7*i alone repeats every 256 bytes, so every 4096-byte chunk would look alike. Adding i/4099
  // raises the values by one after each 4099 bytes, so chunks at different offsets mostly differ.
  // For example, byte 4099 is (28693+1)&0xff = 22, not 21.
  for (qint64 i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 4099) & 0xff);
  return bytes;
}

// Every name in folder, hidden ones included, so a left-over temporary file shows.
QStringList namesIn(const QString& folder) {
  // Lists file names only, not folders. The dangling-link rows below rely on a broken symlink
  // showing here too.
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The source's modification time, with a 250 ms part, is compared in UTC against each finished
// copy, so the copy must keep sub-second precision.
const QDateTime sourceTime = QDateTime::fromString(QStringLiteral("2007-03-04T05:06:07.250Z"), Qt::ISODateWithMs);

// True only when mount exits with code 0. Callers treat false as "cannot mount here" and skip.
bool mountTmpfs(const QString& folder, const QString& options) {
  return QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                     QStringLiteral("-o"), options, QStringLiteral("tmpfs"), folder}) ==
         0;
}

}  // namespace

class TestSafeCopy : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void keepsBytesAndLastWriteTime_data();
  void keepsBytesAndLastWriteTime();
  void neverReplacesAnExistingTarget_data();
  void neverReplacesAnExistingTarget();
  void cancelLeavesNothing_data();
  void cancelLeavesNothing();
  void unusableSourceFails_data();
  void unusableSourceFails();
  void sourceRemovedWhileCopyingStillCopiesWhatWasOpened();
  void sourceShrinkingWhileCopyingLeavesNothing();
  void readOnlyFolderFails();
  void fullDisk_data();
  void fullDisk();
  void linkFallbackNeverReplaces();
  void newFile_data();
  void newFile();
  void namedTemporariesWhereNamelessFilesAreMissing_data();
  void namedTemporariesWhereNamelessFilesAreMissing();
  void stagedCopyEditedInMemory_data();
  void stagedCopyEditedInMemory();
  void stagedCopiesGetTheirNamesOnlyWhenNamed_data();
  void stagedCopiesGetTheirNamesOnlyWhenNamed();
  void namelessCopiesAreNamedWithoutPrivileges();
  void killedCopyLeavesNothingAfterTheNextRun_data();
  void killedCopyLeavesNothingAfterTheNextRun();
  void onlyStaleTemporariesAreRemoved();
  void createsMissingFolders_data();
  void createsMissingFolders();

 private:
  QString makeSource(qint64 size);
  // One temporary folder for the whole run. source.mp3 inside it is rewritten by each makeSource()
  // call.
  QTemporaryDir dir_;
  QString targetFolder_;
  // Set while a tmpfs is mounted over targetFolder_; cleanup() unmounts it and then clears it.
  QString mountPoint_;
};

void TestSafeCopy::init() {
  // Some tests turn nameless files off, so each test starts with them allowed again.
  safecopy_detail::setNamelessFilesAllowed(true);
  targetFolder_ = dir_.filePath(QStringLiteral("target"));
  QVERIFY(QDir().mkpath(targetFolder_));
}

void TestSafeCopy::cleanup() {
  // The unmount comes before removal, so removeRecursively() reaches the underlying folder rather
  // than the tmpfs.
  if (!mountPoint_.isEmpty()) QProcess::execute(QStringLiteral("umount"), {mountPoint_});
  mountPoint_.clear();
  // readOnlyFolderFails() removes write permission, which would stop the removal that follows.
  QFile::setPermissions(targetFolder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QDir(targetFolder_).removeRecursively();
}

// Writes the pattern and stamps sourceTime on it. Any failure returns an empty path, which every
// caller checks.
QString TestSafeCopy::makeSource(qint64 size) {
  const QString path = dir_.filePath(QStringLiteral("source.mp3"));
  if (!writeFile(path, patternBytes(size))) return {};
  QFile f(path);
  if (!f.open(QIODevice::ReadWrite) || !f.setFileTime(sourceTime, QFileDevice::FileModificationTime)) return {};
  return path;
}

void TestSafeCopy::keepsBytesAndLastWriteTime_data() {
  QTest::addColumn<qint64>("size");
  QTest::addColumn<qint64>("chunk");
  QTest::newRow("empty") << qint64(0) << SafeCopyChunkBytes;
  QTest::newRow("smaller than a chunk") << qint64(1000) << SafeCopyChunkBytes;
  // 8192 bytes in 4096-byte chunks gives exactly two reports, 4096 and 8192.
  QTest::newRow("exactly two chunks") << qint64(8192) << qint64(4096);
  QTest::newRow("several chunks and a rest") << 3 * SafeCopyChunkBytes + 12345 << SafeCopyChunkBytes;
}

void TestSafeCopy::keepsBytesAndLastWriteTime() {
  QFETCH(qint64, size);
  QFETCH(qint64, chunk);
  const QString source = makeSource(size);
  QVERIFY(!source.isEmpty());
  // The name holds non-ASCII characters, so encoding of the target path is exercised as well.
  const QString target = targetFolder_ + QStringLiteral("/Künstler – Lied.mp3");
  QList<qint64> reported;
  const SafeCopyResult result = copyFileSafely(
      source, target,
      [&](qint64 done) {
        reported << done;
        return true;
      },
      chunk);
  QCOMPARE(result.status, SafeCopyStatus::Copied);
  QVERIFY(result.reason().isEmpty());
  QCOMPARE(readFile(target), patternBytes(size));
  QCOMPARE(QFileInfo(target).lastModified().toUTC(), sourceTime);
  // Only the target's own name may remain, so no temporary file is left beside it.
  QCOMPARE(namesIn(targetFolder_), QStringList{QFileInfo(target).fileName()});
  // One report per chunk, growing to the whole size.
  QCOMPARE(reported.size(), int((size + chunk - 1) / chunk));
  // size 0 gives no reports at all. 3*SafeCopyChunkBytes+12345 gives four, the last one equal to
  // size.
  if (size > 0) QCOMPARE(reported.last(), size);
}

void TestSafeCopy::neverReplacesAnExistingTarget_data() {
  QTest::addColumn<QString>("kind");
  QTest::newRow("file") << QStringLiteral("file");
  QTest::newRow("dangling link") << QStringLiteral("link");
  QTest::newRow("appears while copying") << QStringLiteral("late");
}

void TestSafeCopy::neverReplacesAnExistingTarget() {
  QFETCH(QString, kind);
  const QString source = makeSource(100000);
  QVERIFY(!source.isEmpty());
  const QString target = targetFolder_ + QStringLiteral("/song.mp3");
  if (kind == QLatin1String("file")) QVERIFY(writeFile(target, "keep me"));
  // The link points at a path that does not exist; it must still count as taken and not be
  // followed.
  if (kind == QLatin1String("link")) QVERIFY(QFile::link(dir_.filePath(QStringLiteral("nowhere")), target));
  // Another program takes the name after the copy began: the move into place must still refuse.
  const SafeCopyResult result = copyFileSafely(
      source, target,
      [&](qint64) { return kind != QLatin1String("late") || QFile::exists(target) || writeFile(target, "keep me"); },
      4096);
  QCOMPARE(result.status, SafeCopyStatus::TargetExists);
  QCOMPARE(namesIn(targetFolder_), QStringList{QStringLiteral("song.mp3")});
  // The dangling link is kept as a link to the same target, not replaced or followed.
  if (kind != QLatin1String("link"))
    QCOMPARE(readFile(target), QByteArray("keep me"));
  else
    QCOMPARE(QFileInfo(target).symLinkTarget(), dir_.filePath(QStringLiteral("nowhere")));
}

void TestSafeCopy::cancelLeavesNothing_data() {
  QTest::addColumn<int>("cancelAtCall");
  QTest::newRow("first chunk") << 1;
  QTest::newRow("middle chunk") << 5;
  QTest::newRow("last chunk") << 10;
}

// The callback returns false on its cancelAtCall-th call. Row "last chunk" cancels after all ten
// chunks were read, and nothing may be left even then.
void TestSafeCopy::cancelLeavesNothing() {
  QFETCH(int, cancelAtCall);
  const QString source = makeSource(10 * 4096);
  QVERIFY(!source.isEmpty());
  const QString target = targetFolder_ + QStringLiteral("/song.mp3");
  int calls = 0;
  qint64 lastDone = 0;
  const SafeCopyResult result = copyFileSafely(
      source, target,
      [&](qint64 done) {
        lastDone = done;
        return ++calls < cancelAtCall;
      },
      4096);
  QCOMPARE(result.status, SafeCopyStatus::Cancelled);
  QCOMPARE(calls, cancelAtCall);
  // Each report follows a whole 4096-byte chunk, so the Nth call sees N*4096 bytes done.
  QCOMPARE(lastDone, qint64(cancelAtCall) * 4096);
  QCOMPARE(namesIn(targetFolder_), QStringList());
}

void TestSafeCopy::unusableSourceFails_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<int>("error");
  QTest::newRow("missing") << "missing" << ENOENT;
  QTest::newRow("a folder") << "folder" << EISDIR;
  // Opening a pipe for reading would wait for a writer.
  QTest::newRow("a pipe, without waiting") << "pipe" << EINVAL;
}

void TestSafeCopy::unusableSourceFails() {
  QFETCH(QString, kind);
  QFETCH(int, error);
  const QString source = dir_.filePath(QStringLiteral("source-") + kind);
  if (kind == QLatin1String("folder")) QVERIFY(QDir().mkpath(source));
  // Makes a FIFO under the source name; 0 means mkfifo succeeded.
  if (kind == QLatin1String("pipe")) QCOMPARE(::mkfifo(QFile::encodeName(source).constData(), 0600), 0);

  // SourceFile, copyFileSafely and readWholeFile must each report the same errno for the same
  // source.
  QCOMPARE(SourceFile(source).error(), error);
  const SafeCopyResult result = copyFileSafely(source, targetFolder_ + QStringLiteral("/song.mp3"));
  QCOMPARE(result.status, SafeCopyStatus::Failed);
  QCOMPARE(result.error, error);
  QCOMPARE(result.reason(), qt_error_string(error));
  FileContent content;
  QCOMPARE(readWholeFile(source, content).error, error);
  QCOMPARE(namesIn(targetFolder_), QStringList());
}

void TestSafeCopy::sourceRemovedWhileCopyingStillCopiesWhatWasOpened() {
  // The open file keeps its bytes after its name is gone, so the copy is whole.
  const QString source = makeSource(50000);
  QVERIFY(!source.isEmpty());
  const QString target = targetFolder_ + QStringLiteral("/song.mp3");
  const SafeCopyResult result = copyFileSafely(
      source, target, [&](qint64) { return !QFile::exists(source) || QFile::remove(source); }, 4096);
  QCOMPARE(result.status, SafeCopyStatus::Copied);
  QCOMPARE(readFile(target), patternBytes(50000));
}

void TestSafeCopy::sourceShrinkingWhileCopyingLeavesNothing() {
  const QString source = makeSource(50000);
  QVERIFY(!source.isEmpty());
  const QString target = targetFolder_ + QStringLiteral("/song.mp3");
  const SafeCopyResult result = copyFileSafely(
      source, target, [&](qint64) { return ::truncate(QFile::encodeName(source).constData(), 10000) == 0; }, 4096);
  QCOMPARE(result.status, SafeCopyStatus::SourceChanged);
  QCOMPARE(namesIn(targetFolder_), QStringList());
}

void TestSafeCopy::readOnlyFolderFails() {
  const QString source = makeSource(1000);
  QVERIFY(!source.isEmpty());
  int expected = EACCES;
  // Folder permissions do not stop root, so as root the test uses a read-only tmpfs and expects
  // EROFS instead of EACCES.
  if (::geteuid() == 0) {
    // Permissions do not stop root; a read-only mount does.
    if (!mountTmpfs(targetFolder_, QStringLiteral("ro,size=64k")))
      QSKIP("running as root and cannot mount a read-only tmpfs");
    mountPoint_ = targetFolder_;
    expected = EROFS;
  } else {
    // Owner may read and enter the folder but not create files in it.
    QVERIFY(QFile::setPermissions(targetFolder_, QFile::ReadOwner | QFile::ExeOwner));
  }
  const SafeCopyResult result = copyFileSafely(source, targetFolder_ + QStringLiteral("/song.mp3"));
  QCOMPARE(result.status, SafeCopyStatus::Failed);
  QCOMPARE(result.error, expected);
  QCOMPARE(namesIn(targetFolder_), QStringList());
}

void TestSafeCopy::fullDisk_data() {
  QTest::addColumn<qint64>("size");
  QTest::addColumn<QString>("whileCopying");
  QTest::addColumn<SafeCopyStatus>("status");
  // Larger than the whole disk: refused before anything is written.
  QTest::newRow("larger than the disk") << qint64(2 * 1024 * 1024) << QString() << SafeCopyStatus::Failed;
  // The copy's room is reserved at the start, so another program filling the disk cannot cut it short.
  QTest::newRow("disk filled while copying") << qint64(600 * 1024) << QStringLiteral("fill") << SafeCopyStatus::Copied;
  // Bytes beyond the reserved room meet the full disk while being written.
  QTest::newRow("source grows past the room") << qint64(600 * 1024) << QStringLiteral("grow") << SafeCopyStatus::Failed;
}

void TestSafeCopy::fullDisk() {
  QFETCH(qint64, size);
  QFETCH(QString, whileCopying);
  QFETCH(SafeCopyStatus, status);
  if (!mountTmpfs(targetFolder_, QStringLiteral("size=1m")))
    QSKIP("cannot mount a 1 MB tmpfs here (needs root): the full-disk cases are not exercised");
  mountPoint_ = targetFolder_;
  const QString source = makeSource(size);
  QVERIFY(!source.isEmpty());
  const QString filler = targetFolder_ + QStringLiteral("/filler");
  bool changed = false;
  const SafeCopyResult result = copyFileSafely(
      source, targetFolder_ + QStringLiteral("/song.mp3"),
      [&](qint64) {
        // Only the first report acts; changed stops every later call from writing again.
        if (changed) return true;
        changed = true;
        // "fill" appends to a new file on the small disk, while "grow" appends to the source
        // itself.
        QFile f(whileCopying == QLatin1String("fill") ? filler : source);
        if (whileCopying.isEmpty() || !f.open(QIODevice::Append)) return true;
        const QByteArray block(4096, 'x');
        // Appends 4 KiB blocks, 256 at most (1 MiB), stopping at the first short write or failed
        // flush, that is once the disk is full.
        for (int i = 0; i < 256 && f.write(block) == block.size() && f.flush(); ++i) {
        }
        return true;
      },
      64 * 1024);
  QCOMPARE(result.status, status);
  QStringList left;
  // The filler stays, since the copy must not touch other files.
  if (whileCopying == QLatin1String("fill")) left << QStringLiteral("filler");
  if (status == SafeCopyStatus::Copied) {
    left << QStringLiteral("song.mp3");
    QCOMPARE(readFile(targetFolder_ + QStringLiteral("/song.mp3")), patternBytes(size));
  } else {
    QCOMPARE(result.error, ENOSPC);
    QCOMPARE(result.reason(), qt_error_string(ENOSPC));
  }
  // Apart from the filler and a successful copy, the folder must be empty, so no temporary is left
  // after failure.
  QCOMPARE(namesIn(targetFolder_), left);
}

void TestSafeCopy::linkFallbackNeverReplaces() {
  const QByteArray temporary = QFile::encodeName(targetFolder_ + QStringLiteral("/.songlift-x.part"));
  const QByteArray target = QFile::encodeName(targetFolder_ + QStringLiteral("/song.mp3"));
  QVERIFY(writeFile(QFile::decodeName(temporary), "new"));
  QVERIFY(writeFile(QFile::decodeName(target), "old"));
  // linkIntoPlace() returns an errno value; EEXIST while the target exists, and the old content
  // stays.
  QCOMPARE(safecopy_detail::linkIntoPlace(temporary, target), EEXIST);
  QCOMPARE(readFile(QFile::decodeName(target)), QByteArray("old"));
  QVERIFY(QFile::remove(QFile::decodeName(target)));
  QCOMPARE(safecopy_detail::linkIntoPlace(temporary, target), 0);
  QCOMPARE(readFile(QFile::decodeName(target)), QByteArray("new"));
  // After a successful link only song.mp3 is listed, so the temporary name is gone too.
  QCOMPARE(namesIn(targetFolder_), QStringList{QStringLiteral("song.mp3")});
}

void TestSafeCopy::newFile_data() {
  QTest::addColumn<QString>("there");  // what has the name before the write
  QTest::addColumn<qint64>("size");
  QTest::addColumn<SafeCopyStatus>("status");
  QTest::newRow("free name") << QString() << qint64(3000) << SafeCopyStatus::Copied;
  QTest::newRow("empty file") << QString() << qint64(0) << SafeCopyStatus::Copied;
  QTest::newRow("a file has the name") << QStringLiteral("file") << qint64(3000) << SafeCopyStatus::TargetExists;
  QTest::newRow("a dangling link has the name")
      << QStringLiteral("link") << qint64(3000) << SafeCopyStatus::TargetExists;
  QTest::newRow("more than the disk holds")
      << QStringLiteral("small disk") << qint64(200 * 1024) << SafeCopyStatus::Failed;
}

void TestSafeCopy::newFile() {
  QFETCH(QString, there);
  QFETCH(qint64, size);
  QFETCH(SafeCopyStatus, status);
  const QString target = targetFolder_ + QStringLiteral("/Mix.m3u8");
  if (there == QLatin1String("file")) QVERIFY(writeFile(target, "keep me"));
  if (there == QLatin1String("link")) QVERIFY(QFile::link(dir_.filePath(QStringLiteral("nowhere")), target));
  if (there == QLatin1String("small disk")) {
    if (!mountTmpfs(targetFolder_, QStringLiteral("size=64k")))
      QSKIP("cannot mount a 64 kB tmpfs here (needs root): the full-disk case is not exercised");
    mountPoint_ = targetFolder_;
  }
  const SafeCopyResult result = writeNewFileSafely(target, patternBytes(size));
  QCOMPARE(result.status, status);
  if (status == SafeCopyStatus::Copied) QCOMPARE(readFile(target), patternBytes(size));
  // A refused write leaves the existing file's content as it was.
  if (there == QLatin1String("file")) QCOMPARE(readFile(target), QByteArray("keep me"));
  if (status == SafeCopyStatus::Failed) QCOMPARE(result.error, ENOSPC);
  // Whatever the outcome, no temporary file is left and nothing but the one name is there.
  const bool named = status == SafeCopyStatus::Copied || status == SafeCopyStatus::TargetExists;
  // Copied and TargetExists leave exactly the one name; Failed leaves nothing.
  QCOMPARE(namesIn(targetFolder_), named ? QStringList{"Mix.m3u8"} : QStringList());
}

void TestSafeCopy::namedTemporariesWhereNamelessFilesAreMissing_data() {
  QTest::addColumn<bool>("cancel");
  QTest::newRow("copied") << false;
  QTest::newRow("cancelled") << true;
}

void TestSafeCopy::namedTemporariesWhereNamelessFilesAreMissing() {
  // FAT and exFAT disks have no nameless files: the copy is written under a hidden name, which is
  // there while it is written and gone afterwards, whatever the outcome.
  QFETCH(bool, cancel);
  // Forces the named-temporary route used where nameless files are unavailable.
  safecopy_detail::setNamelessFilesAllowed(false);
  const QString source = makeSource(5 * 4096);
  QVERIFY(!source.isEmpty());
  const QString target = targetFolder_ + QStringLiteral("/song.mp3");
  QStringList whileWriting;
  const SafeCopyResult result = copyFileSafely(
      source, target,
      [&](qint64) {
        // Snapshots the folder during every report, so the last snapshot shows what existed while
        // bytes were written.
        whileWriting = namesIn(targetFolder_);
        return !cancel;
      },
      4096);
  QCOMPARE(result.status, cancel ? SafeCopyStatus::Cancelled : SafeCopyStatus::Copied);
  QCOMPARE(whileWriting.size(), 1);
  // The one name seen during writing must be a temporary name, not the target's.
  QVERIFY2(safecopy_detail::isTemporaryName(QFile::encodeName(whileWriting.first())), qPrintable(whileWriting.first()));
  // Nobody may take it away while it is written.
  QCOMPARE(removeStaleTemporaries(QFile::encodeName(targetFolder_)), 0);
  // Cancelled leaves no name at all; Copied leaves only the target.
  QCOMPARE(namesIn(targetFolder_), cancel ? QStringList() : QStringList{"song.mp3"});
  // A copy written under a named temporary still gets the source's modification time.
  if (!cancel) QCOMPARE(QFileInfo(target).lastModified().toUTC(), sourceTime);
}

void TestSafeCopy::stagedCopyEditedInMemory_data() {
  QTest::addColumn<qint64>("size");
  QTest::addColumn<int>("cancelAtCall");  // 0: never
  QTest::newRow("empty") << qint64(0) << 0;
  QTest::newRow("several chunks and a rest") << qint64(3 * 4096 + 5) << 0;
  QTest::newRow("cancelled at the second chunk") << qint64(3 * 4096 + 5) << 2;
}

void TestSafeCopy::stagedCopyEditedInMemory() {
  QFETCH(qint64, size);
  QFETCH(int, cancelAtCall);
  const QString source = makeSource(size);
  QVERIFY(!source.isEmpty());
  const QString target = targetFolder_ + QStringLiteral("/song.mp3");
  QList<qint64> reported;
  bool edited = false;
  // StagedCopy keeps the written bytes under no final name until name() is called.
  StagedCopy copy;
  const SafeCopyResult result = copy.writeEdited(
      SourceFile(source), target,
      [&](QByteArray& bytes) {
        edited = true;
        QCOMPARE(bytes, patternBytes(size));
        // The edit receives the whole source as read and appends one byte, so a finished copy
        // holds size+1 bytes.
        bytes += "!";
      },
      [&](qint64 done) {
        reported << done;
        // cancelAtCall 0 never matches a list size after an append, so those rows never cancel.
        return reported.size() != cancelAtCall;
      },
      4096);
  if (cancelAtCall > 0) {
    QCOMPARE(result.status, SafeCopyStatus::Cancelled);
    // Cancelling while reading means the edit is never called and nothing is staged.
    QVERIFY(!edited);
    QCOMPARE(copy.bytes(), 0);
    QCOMPARE(namesIn(targetFolder_), QStringList());
    return;
  }
  QCOMPARE(result.status, SafeCopyStatus::Copied);
  QCOMPARE(copy.bytes(), size + 1);
  // One report per chunk read, growing to the whole size.
  QCOMPARE(reported.size(), int((size + 4095) / 4096));
  if (size > 0) QCOMPARE(reported.last(), size);
  // flushCopies() returns one error code per copy, 0 each on success.
  QCOMPARE(flushCopies({&copy}), std::vector<int>{0});
  QCOMPARE(copy.name(target).status, SafeCopyStatus::Copied);
  QCOMPARE(readFile(target), patternBytes(size) + "!");
  QCOMPARE(QFileInfo(target).lastModified().toUTC(), sourceTime);
  // The edit changed only the copy; the source file keeps its bytes.
  QCOMPARE(readFile(source), patternBytes(size));
}

void TestSafeCopy::stagedCopiesGetTheirNamesOnlyWhenNamed_data() {
  QTest::addColumn<bool>("nameless");
  QTest::addColumn<bool>("byDescriptor");
  QTest::newRow("nameless temporary files, linked by descriptor") << true << true;
  QTest::newRow("nameless temporary files, linked through /proc") << true << false;
  QTest::newRow("named temporary files") << false << false;
}

void TestSafeCopy::stagedCopiesGetTheirNamesOnlyWhenNamed() {
  QFETCH(bool, nameless);
  QFETCH(bool, byDescriptor);
  safecopy_detail::setNamelessFilesAllowed(nameless);
  // With false, nameless files are named through /proc rather than by descriptor.
  safecopy_detail::setLinksByDescriptor(byDescriptor);
  // Restores linking by descriptor after the test; the nameless switch is reset by init().
  const auto allowAgain = qScopeGuard([] { safecopy_detail::setLinksByDescriptor(true); });
  const QString source = makeSource(3 * 4096 + 5);
  QVERIFY(!source.isEmpty());
  const auto target = [this](const char* name) { return targetFolder_ + u'/' + QLatin1String(name); };
  // b.mp3 is taken before any copy starts.
  QVERIFY(writeFile(target("b.mp3"), "someone else's"));
  // One opened source serves every copy, each from its start.
  const SourceFile opened(source);
  std::vector<std::unique_ptr<StagedCopy>> copies;
  for (const char* name : {"a.mp3", "b 1.mp3", "c.mp3"}) {
    copies.push_back(std::make_unique<StagedCopy>());
    // {} passes no progress callback.
    QCOMPARE(copies.back()->write(opened, target(name), {}, 4096).status, SafeCopyStatus::Copied);
    QCOMPARE(copies.back()->bytes(), 3 * 4096 + 5);
  }
  // A name that is taken is not looked at while the bytes are written: naming refuses it.
  {
    StagedCopy refused;
    // Writing succeeds although b.mp3 exists, because names are checked only when naming.
    QCOMPARE(refused.write(source, target("b.mp3")).status, SafeCopyStatus::Copied);
    QCOMPARE(refused.name(target("b.mp3")).status, SafeCopyStatus::TargetExists);
  }

  // Written, flushed, and still under no final name.
  QCOMPARE(namesIn(targetFolder_).size(), nameless ? 1 : 4);
  QCOMPARE(flushCopies({copies[0].get(), copies[1].get(), copies[2].get()}), std::vector<int>(3, 0));
  QCOMPARE(namesIn(targetFolder_).size(), nameless ? 1 : 4);

  QCOMPARE(copies[0]->name(target("a.mp3")).status, SafeCopyStatus::Copied);
  // A name taken meanwhile is left as it is, and the copy can take another.
  QCOMPARE(copies[1]->name(target("b.mp3")).status, SafeCopyStatus::TargetExists);
  // After a refusal the same staged copy can be named again under a free name.
  QCOMPARE(copies[1]->name(target("b 1.mp3")).status, SafeCopyStatus::Copied);
  // One dropped before it is named leaves nothing.
  copies[2].reset();
  // The list is sorted by name, so "b 1.mp3" comes before "b.mp3".
  QCOMPARE(namesIn(targetFolder_), QStringList({"a.mp3", "b 1.mp3", "b.mp3"}));
  QCOMPARE(readFile(target("b.mp3")), QByteArray("someone else's"));
  for (const char* name : {"a.mp3", "b 1.mp3"}) {
    QCOMPARE(readFile(target(name)), patternBytes(3 * 4096 + 5));
    QCOMPARE(QFileInfo(target(name)).lastModified().toUTC(), sourceTime);
  }
}

void TestSafeCopy::namelessCopiesAreNamedWithoutPrivileges() {
  // A user without privileges may not link a file by its descriptor on kernels before 6.10; the copy
  // then names its files through /proc. Run as root, the copy runs in a child that gives up root.
  QVERIFY(QFile::setPermissions(dir_.path(), QFile::Permissions(0x7755)));
  const QString folder = dir_.filePath(QStringLiteral("shared"));
  QVERIFY(QDir().mkpath(folder));
  // Everyone may create files in this folder.
  QVERIFY(QFile::setPermissions(folder, QFile::Permissions(0x7777)));
  const QString source = makeSource(5000);
  QVERIFY(!source.isEmpty());
  const pid_t child = ::fork();
  QVERIFY(child >= 0);
  if (child == 0) {
    // As root, the child switches to group and user 65534 first and leaves with 2 if it cannot.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    for (const char* name : {"/a.mp3", "/b.mp3"}) {
      StagedCopy copy;
      const QString target = folder + QLatin1String(name);
      // Any failed step ends the child with status 1. _exit() skips the parent's test state and
      // cleanup in the child.
      if (!copy.write(source, target).copied() || flushCopies({&copy}) != std::vector<int>{0} ||
          !copy.name(target).copied() || readFile(target) != patternBytes(5000))
        ::_exit(1);
    }
    ::_exit(0);
  }
  int status = 0;
  QCOMPARE(::waitpid(child, &status, 0), child);
  QVERIFY(WIFEXITED(status));
  // Only exit status 0 means both files were written, flushed, named and read back whole.
  QCOMPARE(WEXITSTATUS(status), 0);
  QCOMPARE(namesIn(folder), QStringList({"a.mp3", "b.mp3"}));
}

void TestSafeCopy::killedCopyLeavesNothingAfterTheNextRun_data() {
  QTest::addColumn<bool>("nameless");
  QTest::addColumn<int>("waiting");  // copies written and flushed but not yet named when the kill comes
  QTest::newRow("nameless temporary file") << true << 0;
  QTest::newRow("named temporary file") << false << 0;
  QTest::newRow("nameless group waiting for its names") << true << 3;
  QTest::newRow("named group waiting for its names") << false << 3;
}

void TestSafeCopy::killedCopyLeavesNothingAfterTheNextRun() {
  QFETCH(bool, nameless);
  QFETCH(int, waiting);
  const QString source = makeSource(40 * 4096);
  QVERIFY(!source.isEmpty());
  const QString target = targetFolder_ + QStringLiteral("/song.mp3");
  // The child signals through this pipe once the copy is half done.
  int ready[2];
  QCOMPARE(::pipe(ready), 0);
  const pid_t child = ::fork();
  QVERIFY(child >= 0);
  if (child == 0) {
    // Copies until its bytes are half written, then waits there for the kill.
    safecopy_detail::setNamelessFilesAllowed(nameless);
    std::vector<std::unique_ptr<StagedCopy>> group;
    std::vector<StagedCopy*> flushing;
    for (int i = 0; i < waiting; ++i) {
      group.push_back(std::make_unique<StagedCopy>());
      // Each group copy gets its own target, song.mp30, song.mp31 and so on, which it never
      // reaches.
      if (!group.back()->write(source, target + QString::number(i)).copied()) ::_exit(1);
      flushing.push_back(group.back().get());
    }
    // The group is flushed but never named before the kill.
    if (flushCopies(flushing) != std::vector<int>(waiting, 0)) ::_exit(1);
    copyFileSafely(
        source, target,
        [&](qint64 done) {
          // 20*4096 is half of the 40*4096-byte source. The child writes one byte to the pipe,
          // then sleeps forever in pause() until killed.
          if (done == 20 * 4096) {
            if (::write(ready[1], "x", 1) != 1) ::_exit(1);
            for (;;) ::pause();
          }
          return true;
        },
        4096);
    ::_exit(1);
  }
  ::close(ready[1]);
  char byte = 0;
  // The parent has closed its own write end, so if the child dies early this read returns 0 and
  // halfWay is false rather than hanging.
  const bool halfWay = ::read(ready[0], &byte, 1) == 1;
  ::close(ready[0]);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  QVERIFY(halfWay);
  QVERIFY(!QFileInfo::exists(target));
  // Files without a name went with the process; named ones stay until the next run clears them.
  const QStringList left = namesIn(targetFolder_);
  for (const QString& name : left)
    QVERIFY2(safecopy_detail::isTemporaryName(QFile::encodeName(name)), qPrintable(name));
  // Named runs leave one temporary per waiting copy plus the half-written one; nameless runs leave
  // none.
  QCOMPARE(left.size(), nameless ? 0 : waiting + 1);
  // removeStaleTemporaries() returns how many files it removed, here all the killed run's
  // temporaries.
  QCOMPARE(removeStaleTemporaries(QFile::encodeName(targetFolder_)), nameless ? 0 : waiting + 1);
  QCOMPARE(namesIn(targetFolder_), QStringList());
}

void TestSafeCopy::onlyStaleTemporariesAreRemoved() {
  safecopy_detail::setNamelessFilesAllowed(false);
  const QByteArray folder = QFile::encodeName(targetFolder_);
  // Left by a killed run.
  QVERIFY(writeFile(targetFolder_ + QStringLiteral("/.songlift-1x2y3z.part"), QByteArray(4096, 'x')));
  // Not this program's temporary files, or not files: left alone.
  const QStringList others = {".songlift-ABC.part",     ".songlift-.part",    "songlift-abc.part",
                              ".songlift-abc.part.mp3", ".songlift-a_b.part", "song.mp3"};
  // These names differ from the stale one in case, in an empty or different middle, in the missing
  // leading dot, in an extra suffix or in the "_" character, and must all be kept.
  for (const QString& name : others) QVERIFY(writeFile(targetFolder_ + u'/' + name, "keep"));
  // A folder and a symlink carrying temporary-style names are not files to remove.
  QVERIFY(QDir().mkpath(targetFolder_ + QStringLiteral("/.songlift-folder.part")));
  QVERIFY(
      QFile::link(targetFolder_ + QStringLiteral("/song.mp3"), targetFolder_ + QStringLiteral("/.songlift-link.part")));
  // Being written by a copy that is still running.
  TemporaryFile running;
  // create() returns 0 on success, and with nameless files off the temporary has a name in the
  // folder.
  QCOMPARE(running.create(folder), 0);
  QVERIFY(running.named());

  // Exactly one file is removed, the stale one; the running copy's temporary is left.
  QCOMPARE(removeStaleTemporaries(folder), 1);
  QStringList expected = others;
  expected << ".songlift-folder.part"
           << ".songlift-link.part";
  QStringList left = namesIn(targetFolder_);
  // namesIn() lists files only, so folders are added to see that the folder survived.
  left.append(QDir(targetFolder_).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot));
  // The extra entry is the running copy's temporary.
  QCOMPARE(left.size(), expected.size() + 1);
  for (const QString& name : expected) QVERIFY2(left.contains(name), qPrintable(name));
  QVERIFY(!left.contains(QStringLiteral(".songlift-1x2y3z.part")));
  // A folder that does not exist gives a count of 0.
  QCOMPARE(removeStaleTemporaries(QFile::encodeName(dir_.filePath(QStringLiteral("missing")))), 0);
}

void TestSafeCopy::createsMissingFolders_data() {
  QTest::addColumn<QString>("folder");  // under the target folder, which holds "file" and "album/"
  QTest::addColumn<int>("error");
  QTest::addColumn<bool>("created");
  QTest::newRow("one missing folder") << QStringLiteral("new/") << 0 << true;
  QTest::newRow("missing parents") << QStringLiteral("a/b/c") << 0 << true;
  QTest::newRow("in a folder that is there") << QStringLiteral("album/disc 2/") << 0 << true;
  QTest::newRow("there already") << QStringLiteral("album/") << 0 << false;
  QTest::newRow("a file has the name") << QStringLiteral("file/") << EEXIST << false;
  QTest::newRow("a file is in the way") << QStringLiteral("file/inner") << ENOTDIR << false;
}

void TestSafeCopy::createsMissingFolders() {
  QFETCH(QString, folder);
  QFETCH(int, error);
  QFETCH(bool, created);
  QVERIFY(writeFile(targetFolder_ + QStringLiteral("/file"), "bytes"));
  QVERIFY(QDir(targetFolder_).mkdir(QStringLiteral("album")));
  const QString path = targetFolder_ + u'/' + folder;
  // made starts opposite to the expected value, so the check below proves createFolderPath() set
  // it.
  bool made = !created;
  // Returns 0 or an errno value: EEXIST when a file holds the final name, ENOTDIR when a file
  // stands on the way.
  QCOMPARE(createFolderPath(path, &made), error);
  QCOMPARE(made, created);
  // The folder exists exactly when no error was returned.
  QCOMPARE(QFileInfo(path).isDir(), error == 0);
  // Failing calls must not touch the file that is in the way.
  QCOMPARE(readFile(targetFolder_ + QStringLiteral("/file")), QByteArray("bytes"));
}

QTEST_GUILESS_MAIN(TestSafeCopy)
#include "tst_safecopy.moc"
