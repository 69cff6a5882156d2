/*
 * Tests replaceFileAtomically, and a log that saves through whole-file replacement, on a 16 KiB
 * tmpfs. The tmpfs is mounted into a temporary folder before each test and unmounted after it.
 * When the disk is filled, a replacement that does not fit must fail and keep the old bytes. A log
 * whose save fails must keep the earlier file and report LogNotSaved, then write the held-back
 * line once there is room again.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "core/catalogue.h"
#include "core/log.h"
#include "platform/atomicfile.h"

// Whole-file replacement on a full disk: a small tmpfs filled to the last block. Mounting needs
// root; elsewhere these tests skip.
class TestAtomicFile : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void replacesTheFile();
  void fullDiskKeepsTheOldFile();
  void fullDiskKeepsTheOldLogAndFlagsIt();

 private:
  bool fillTheDisk();
  QTemporaryDir dir_;
  QString mountPoint_;
  bool mounted_ = false;
};

void TestAtomicFile::init() {
  mountPoint_ = dir_.filePath(QStringLiteral("small"));
  QDir().mkpath(mountPoint_);
  // mount returns 0 only on success. mounted_ then decides both whether the tests skip and whether
  // cleanup unmounts.
  mounted_ = QProcess::execute(QStringLiteral("mount"),
                               {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                QStringLiteral("size=16k"), QStringLiteral("tmpfs"), mountPoint_}) == 0;
}

void TestAtomicFile::cleanup() {
  if (mounted_) QProcess::execute(QStringLiteral("umount"), {mountPoint_});
  mounted_ = false;
}

bool TestAtomicFile::fillTheDisk() {
  QFile filler(mountPoint_ + QStringLiteral("/filler"));
  if (!filler.open(QIODevice::WriteOnly)) return false;
  const QByteArray block(1024, 'x');
  // Writes 1 KiB blocks until a write comes up short or a flush fails, which is when the tmpfs has
  // no room left. All the work is in the loop condition.
  while (filler.write(block) == block.size() && filler.flush()) {
  }
  return true;
}

void TestAtomicFile::replacesTheFile() {
  const QString path = dir_.filePath(QStringLiteral("plain.txt"));
  QVERIFY(replaceFileAtomically(path, "first"));
  QVERIFY(replaceFileAtomically(path, "second"));
  QFile f(path);
  QVERIFY(f.open(QIODevice::ReadOnly));
  QCOMPARE(f.readAll(), QByteArray("second"));
}

void TestAtomicFile::fullDiskKeepsTheOldFile() {
  if (!mounted_) QSKIP("cannot mount a small tmpfs here");
  const QString path = mountPoint_ + QStringLiteral("/settings.ini");
  QVERIFY(replaceFileAtomically(path, "[Config]\r\nDestDir=65,\r\n"));
  QVERIFY(fillTheDisk());
  // 8192 bytes cannot fit on the full tmpfs, so the call returns false and the settings written
  // earlier must still be there.
  QVERIFY(!replaceFileAtomically(path, QByteArray(8192, 'y')));
  QFile f(path);
  QVERIFY(f.open(QIODevice::ReadOnly));
  QCOMPARE(f.readAll(), QByteArray("[Config]\r\nDestDir=65,\r\n"));
}

void TestAtomicFile::fullDiskKeepsTheOldLogAndFlagsIt() {
  if (!mounted_) QSKIP("cannot mount a small tmpfs here");
  Catalogue catalogue;
  catalogue.load(QStringLiteral("ENG"), QStringLiteral("4.2"));
  const QString path = mountPoint_ + QStringLiteral("/songlift4.log");
  // The earlier bytes are written straight to the file before the disk fills. The final comparison
  // expects the log to render them again as its first line, old.
  const QByteArray earlier("\xFF\xFEo\0l\0d\0", 8);
  {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(earlier);
  }
  QVERIFY(fillTheDisk());
  Log log(catalogue, path);
  log.loadFromFile();
  // Longer than the room left in the file's last block, which an added line may still use.
  const QString tooLong = QStringLiteral("a line that does not fit ") + QString(4096, QLatin1Char('x'));
  log.AppendLog(tooLong);
  QVERIFY(log.LogNotSaved());
  {
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), earlier);
  }
  // Room again: the line that did not fit follows the earlier ones, then the new one.
  QVERIFY(QFile::remove(mountPoint_ + QStringLiteral("/filler")));
  log.AppendLog(QStringLiteral("next"));
  QFile f(path);
  QVERIFY(f.open(QIODevice::ReadOnly));
  // The expected content comes from Log::fileBytes, not from a literal, because the log rewrites
  // the whole file in its own byte form.
  QCOMPARE(f.readAll(), Log::fileBytes({QStringLiteral("old"), tooLong, QStringLiteral("next")}));
}

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
