#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/filelock.h"

using std::chrono::milliseconds;

class TestFileLock : public QObject {
  Q_OBJECT
 private slots:
  void init() { QVERIFY(dir_.isValid()); }

  // Only one holder at a time, even two in one process; the lock file goes with the release.
  void oneHolderAtATime() {
    const QString path = dir_.filePath(QStringLiteral("shared.lock"));
    FileLock first(path);
    QVERIFY(first.lock(milliseconds(0)));
    QVERIFY(QFile::exists(path));
    FileLock second(path);
    QVERIFY(!second.lock(milliseconds(50)));
    QVERIFY(!second.isLocked());
    first.unlock();
    QVERIFY(!QFile::exists(path));
    QVERIFY(second.lock(milliseconds(0)));
    second.unlock();
    QVERIFY(!QFile::exists(path));
  }

  // A lock file left by a holder that died holds no lock: the kernel dropped it.
  void leftOverLockFileDoesNotBlock() {
    const QString path = dir_.filePath(QStringLiteral("left.lock"));
    {
      QFile left(path);
      QVERIFY(left.open(QIODevice::WriteOnly));
    }
    FileLock lock(path);
    QVERIFY(lock.lock(milliseconds(0)));
  }

  void missingFolderFails() {
    FileLock lock(dir_.filePath(QStringLiteral("missing/x.lock")));
    QVERIFY(!lock.lock(milliseconds(0)));
  }

  // The destructor releases.
  void releasedWhenDestroyed() {
    const QString path = dir_.filePath(QStringLiteral("scoped.lock"));
    {
      FileLock scoped(path);
      QVERIFY(scoped.lock(milliseconds(0)));
    }
    FileLock next(path);
    QVERIFY(next.lock(milliseconds(0)));
  }

 private:
  QTemporaryDir dir_;
};

QTEST_GUILESS_MAIN(TestFileLock)
#include "tst_filelock.moc"
