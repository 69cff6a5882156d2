/*
 * Tests driveSpaceOf, which reports the root and the free bytes of the volume a folder is on, or
 * will be on if it is not made yet, and gives nothing for an empty path. It also tests
 * wholeMegabytes, which rounds a byte count down.
 */
#include <QDir>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include "platform/drivespace.h"

class TestDriveSpace : public QObject {
  Q_OBJECT

 private slots:
  void existingFolder() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::optional<DriveSpace> drive = driveSpaceOf(dir.path());
    QVERIFY(drive);
    QCOMPARE(drive->root, QStorageInfo(dir.path()).rootPath());
    QVERIFY(drive->freeBytes > 0);
  }

  void folderNotMadeYetIsOnItsParentsVolume() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::optional<DriveSpace> drive = driveSpaceOf(dir.filePath(QStringLiteral("Music/new/deeper")));
    QVERIFY(drive);
    QCOMPARE(drive->root, QStorageInfo(dir.path()).rootPath());
  }

  void emptyFolderHasNoDrive() { QVERIFY(!driveSpaceOf(QString())); }

  void wholeMegabytesRoundDown() {
    // 6 MiB less one byte gives 5, and 1 MiB less one byte gives 0.
    QCOMPARE(wholeMegabytes(5 * 1024 * 1024 + 1024 * 1024 - 1), qint64(5));
    QCOMPARE(wholeMegabytes(1024 * 1024 - 1), qint64(0));
  }
};

QTEST_GUILESS_MAIN(TestDriveSpace)
#include "tst_drivespace.moc"
