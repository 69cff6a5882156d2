/*
 * Tests the write-time helpers. sameWriteTimeAt decides whether a copy's last-write time is the
 * original's, allowing for the coarser resolution a disk may keep. The resolution probe measures a
 * folder's resolution and must leave nothing behind. WriteTimeResolutions remembers the resolution
 * learned for each device. fileStampOf and longestNameBytes are tested as well. Times are
 * nanoseconds since 1970, and the tests that need a special volume skip when ScratchVolume cannot
 * mount it.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/filesystemfacts.h"
#include "support/scratchvolume.h"
#include "support/songfiles.h"

namespace {

// Nanoseconds in a second and in a millisecond, the units the resolutions below are given in.
constexpr qint64 kSecond = kNanosecondsPerSecond;
constexpr qint64 kMillisecond = 1000000;

// A time given as seconds and nanoseconds since 1970.
WriteTime at(qint64 seconds, qint64 nanoseconds = 0) { return seconds * kSecond + nanoseconds; }

// Sets the file's last-write time to the nanosecond, as a copy sets it.
bool setWriteTime(const QString& path, WriteTime time) {
  // The first timespec is the access time, which UTIME_OMIT leaves as it is. The second is the
  // modification time, split into whole seconds and the remaining nanoseconds.
  const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(time / kSecond), long(time % kSecond)}};
  return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// Lists folders and hidden entries too, so any probe file left behind would show.
QStringList everythingIn(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

}  // namespace

class TestFileSystemFacts : public QObject {
  Q_OBJECT
 private slots:
  void sameWriteTime_data();
  void sameWriteTime();
  void probeOnAFineDisk();
  void probeOnADiskThatKeepsSeconds();
  void probeOfAFolderThatCannotBeWritten();
  void resolutionsAreLearnedOncePerDisk();
  void longestName();
};

void TestFileSystemFacts::sameWriteTime_data() {
  QTest::addColumn<qint64>("original");
  QTest::addColumn<qint64>("copy");
  QTest::addColumn<qint64>("resolution");
  QTest::addColumn<bool>("same");
  // t is 1700000001 s plus 987654321 ns. At 1 s it cuts to 1700000001. At 2 s it cuts down to
  // 1700000000, or rounds up to 1700000002 the way Windows writes FAT. At 10 ms it cuts to
  // 1700000001.98.
  const qint64 t = at(1700000001, 987654321);  // an odd second
  QTest::newRow("equal at full resolution") << t << t << qint64(1) << true;
  QTest::newRow("a nanosecond apart at full resolution") << t << t + 1 << qint64(1) << false;
  QTest::newRow("cut to the second") << t << at(1700000001) << kSecond << true;
  QTest::newRow("the next second is another time") << t << at(1700000002, 500) << kSecond << false;
  QTest::newRow("only FAT times are rounded up") << t << at(1700000002) << kSecond << false;
  QTest::newRow("the second before is another time") << t << at(1700000000) << kSecond << false;
  QTest::newRow("FAT cuts down to the even second") << t << at(1700000000) << 2 * kSecond << true;
  QTest::newRow("FAT as Windows writes it rounds up") << t << at(1700000002) << 2 * kSecond << true;
  QTest::newRow("rounded up from an even second") << at(1700000000, 1) << at(1700000002) << 2 * kSecond << true;
  QTest::newRow("FAT two steps away") << t << at(1700000004) << 2 * kSecond << false;
  // 1700000002 s plus 1 ns is not a multiple of 2 s, so it cannot be a coarse disk's rounding of
  // t.
  QTest::newRow("a time off its step is never a rounding") << t << at(1700000002, 1) << 2 * kSecond << false;
  QTest::newRow("exFAT keeps hundredths") << t << at(1700000001, 980000000) << 10 * kMillisecond << true;
  QTest::newRow("exFAT a hundredth apart") << t << at(1700000001, 970000000) << 10 * kMillisecond << false;
  QTest::newRow("the copy is the finer one") << at(1700000000) << at(1700000000) << 2 * kSecond << true;
  // Before 1970, cutting down goes toward minus infinity. -3 s plus 400 ns cuts to -4 s and rounds
  // up to -2 s, so -6 s lies a step away.
  QTest::newRow("before 1970") << at(-3, 400) << at(-4) << 2 * kSecond << true;
  QTest::newRow("before 1970, another step") << at(-3, 400) << at(-6) << 2 * kSecond << false;
}

void TestFileSystemFacts::sameWriteTime() {
  QFETCH(qint64, original);
  QFETCH(qint64, copy);
  QFETCH(qint64, resolution);
  QFETCH(bool, same);
  // Both argument orders are checked, so the answer must not depend on which time is the copy.
  QCOMPARE(sameWriteTimeAt(original, copy, resolution), same);
  QCOMPARE(sameWriteTimeAt(copy, original, resolution), same);
}

void TestFileSystemFacts::probeOnAFineDisk() {
  QTemporaryDir dir;
  const std::optional<qint64> resolution = probeWriteTimeResolution(dir.path());
  QVERIFY(resolution);
  // The message prints the measured resolution if it is a millisecond or more.
  QVERIFY2(*resolution < kMillisecond, qPrintable(QString::number(*resolution)));
  QVERIFY(everythingIn(dir.path()).isEmpty());
}

void TestFileSystemFacts::probeOnADiskThatKeepsSeconds() {
  const auto volume = ScratchVolume::ext4WithSmallInodes();
  if (!volume->mounted()) QSKIP(qPrintable(volume->skipReason()));
  const QString folder = volume->path() + QStringLiteral("/Band");
  QVERIFY(QDir().mkpath(folder));
  // The probe is expected to find whole seconds on this volume, and to leave the folder empty.
  QCOMPARE(probeWriteTimeResolution(folder), std::optional<qint64>(kSecond));
  QCOMPARE(everythingIn(folder), QStringList());
  // A copy's time set there to the nanosecond is kept to the second: only the coarse comparison
  // sees that it is the original's.
  const QString copy = folder + QStringLiteral("/song.mp3");
  QVERIFY(writeFile(copy, "x"));
  const WriteTime original = at(1200000003, 456789123);
  QVERIFY(setWriteTime(copy, original));
  const std::optional<FileStamp> stamp = fileStampOf(copy);
  QVERIFY(stamp);
  // The stored time is cut to 1200000003 s. Compared at 1 ns it no longer matches, but at the
  // resolution learned for the copy's device it does.
  QCOMPARE(stamp->written, at(1200000003));
  QVERIFY(!sameWriteTimeAt(original, stamp->written, 1));
  WriteTimeResolutions resolutions;
  QVERIFY(sameWriteTimeAt(original, stamp->written, resolutions.ofCopy(copy, stamp->device)));
}

void TestFileSystemFacts::probeOfAFolderThatCannotBeWritten() {
  const auto volume = ScratchVolume::tmpfs(QStringLiteral("ro,size=64k"));
  if (!volume->mounted()) QSKIP(qPrintable(volume->skipReason()));
  // The tmpfs is mounted read-only, so the probe cannot run there and gives no value.
  QCOMPARE(probeWriteTimeResolution(volume->path()), std::optional<qint64>());
  // What the kind of disk tells is all there is; tmpfs keeps nanoseconds.
  QCOMPARE(knownWriteTimeResolution(volume->path()), qint64(1));
  QTemporaryDir dir;
  // A folder that does not exist also gives no value.
  QCOMPARE(probeWriteTimeResolution(dir.filePath(QStringLiteral("missing"))), std::optional<qint64>());
}

void TestFileSystemFacts::resolutionsAreLearnedOncePerDisk() {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("a.mp3"));
  QVERIFY(writeFile(file, "x"));
  const std::optional<FileStamp> stamp = fileStampOf(file);
  QVERIFY(stamp);
  WriteTimeResolutions resolutions;
  const qint64 learned = resolutions.ofCopy(file, stamp->device);
  // The second question about the same disk is answered from memory, even for a folder that is gone.
  QCOMPARE(resolutions.ofCopy(dir.filePath(QStringLiteral("gone/b.mp3")), stamp->device), learned);
  // The original's resolution is asked for separately, and for this file it comes out at 1 ns.
  QCOMPARE(resolutions.ofOriginal(file, stamp->device), qint64(1));
  // fileStampOf gives nothing for a folder, and nothing for a missing path.
  QVERIFY(!fileStampOf(dir.path()));
  QVERIFY(!fileStampOf(dir.filePath(QStringLiteral("missing"))));
}

void TestFileSystemFacts::longestName() {
  QTemporaryDir dir;
  // 255 bytes is the longest name this test expects the temporary folder's file system to allow.
  QCOMPARE(longestNameBytes(dir.path()), std::optional<qint64>(255));
  // A folder not made yet is answered by the disk it will be on.
  QCOMPARE(longestNameBytes(dir.filePath(QStringLiteral("a/b/c"))), std::optional<qint64>(255));
}

QTEST_GUILESS_MAIN(TestFileSystemFacts)
#include "tst_filesystemfacts.moc"
