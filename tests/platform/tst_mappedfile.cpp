// A file read through a mapping: its bytes, and what a read sees once the file has shrunk under it
// (zeros and a lost mark instead of a bus error that would end the program).

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/mappedfile.h"

namespace {
QString writeFile(const QTemporaryDir& dir, const QByteArray& bytes) {
  const QString path = dir.filePath(QStringLiteral("file"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) return QString();
  return path;
}

QByteArray pattern(qsizetype size) {
  QByteArray bytes(size, Qt::Uninitialized);
  for (qsizetype i = 0; i < size; ++i) bytes[i] = char('a' + i % 26);
  return bytes;
}
}  // namespace

class TestMappedFile : public QObject {
  Q_OBJECT

 private slots:
  void mapsTheWholeFile_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("empty") << 0;
    QTest::newRow("part of a page") << 100;
    QTest::newRow("several pages and a part") << 3 * 4096 + 17;
  }
  void mapsTheWholeFile() {
    QFETCH(int, size);
    QTemporaryDir dir;
    const QByteArray bytes = pattern(size);
    MappedFile file;
    QVERIFY(file.map(writeFile(dir, bytes)));
    QCOMPARE(file.size(), size);
    QVERIFY(file.load(0, size));
    QCOMPARE(file.bytes().toByteArray(), bytes);
    QVERIFY(file.intact());
    QVERIFY(!file.load(0, size + 1));
    file.unmap();
    QCOMPARE(file.size(), 0);
  }

  void missingFileOrFolderIsNotMapped() {
    QTemporaryDir dir;
    MappedFile file;
    QVERIFY(!file.map(dir.filePath(QStringLiteral("missing"))));
    QVERIFY(!file.map(dir.path()));
    QCOMPARE(file.size(), 0);
  }

  void shrunkenFileReadsAsZerosAndIsMarked_data() {
    QTest::addColumn<int>("newSize");
    QTest::newRow("emptied") << 0;
    QTest::newRow("cut within a page") << 5000;
    QTest::newRow("cut at a page") << 8192;
  }
  void shrunkenFileReadsAsZerosAndIsMarked() {
    QFETCH(int, newSize);
    QTemporaryDir dir;
    const QByteArray bytes = pattern(64 * 1024);
    const QString path = writeFile(dir, bytes);
    MappedFile file;
    QVERIFY(file.map(path));
    QVERIFY(file.load(0, file.size()));
    QVERIFY(QFile::resize(path, newSize));

    // Reading the bytes that are gone would raise SIGBUS without the guard.
    QVERIFY(!file.load(0, file.size()));
    const QByteArray seen = file.bytes().toByteArray();
    QVERIFY(!file.intact());
    QCOMPARE(seen.size(), bytes.size());
    const qsizetype firstLostPage = (newSize + 4095) / 4096 * 4096;
    QCOMPARE(seen.mid(firstLostPage), QByteArray(bytes.size() - firstLostPage, '\0'));
    QCOMPARE(seen.left(newSize), bytes.left(newSize));

    // Mapping the file again starts afresh.
    QVERIFY(QFile::resize(path, 0) && writeFile(dir, bytes) == path);
    QVERIFY(file.map(path));
    QVERIFY(file.intact());
    QCOMPARE(file.bytes().toByteArray(), bytes);
  }
};

QTEST_GUILESS_MAIN(TestMappedFile)
#include "tst_mappedfile.moc"
