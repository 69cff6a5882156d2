#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "itunes/blockreader.h"

// The reader TagLib reads songs through must give the bytes a plain file gives, wherever the reads
// fall among its blocks.
class TestBlockReader : public QObject {
  Q_OBJECT
 private slots:
  void readsWhatTheFileHolds_data();
  void readsWhatTheFileHolds();
  void aMissingFileIsNotOpen();
};

namespace {
constexpr long kBlock = 64 * 1024;
}

void TestBlockReader::readsWhatTheFileHolds_data() {
  QTest::addColumn<long>("offset");
  QTest::addColumn<int>("from");  // TagLib::IOStream::Position
  QTest::addColumn<long>("length");
  QTest::newRow("the head") << 0L << int(TagLib::IOStream::Beginning) << 10L;
  QTest::newRow("across a block's end") << kBlock - 3 << int(TagLib::IOStream::Beginning) << 10L;
  QTest::newRow("over several blocks") << 5L << int(TagLib::IOStream::Beginning) << 6 * kBlock;
  QTest::newRow("the tail, from the end") << -128L << int(TagLib::IOStream::End) << 128L;
  QTest::newRow("past the end") << -5L << int(TagLib::IOStream::End) << 100L;
  QTest::newRow("beyond the end") << 10L << int(TagLib::IOStream::End) << 100L;
  QTest::newRow("before the start") << -10L << int(TagLib::IOStream::Beginning) << 4L;
}

void TestBlockReader::readsWhatTheFileHolds() {
  QFETCH(long, offset);
  QFETCH(int, from);
  QFETCH(long, length);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("song.mp3"));
  // Seven blocks and a bit, each byte telling its place, so that a byte from the wrong place shows.
  QByteArray content(7 * kBlock + 1234, '\0');
  for (int i = 0; i < content.size(); ++i) content[i] = char((i * 7 + i / 251) & 0xff);
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
  file.close();

  BlockReader reader(QFile::encodeName(path));
  QVERIFY(reader.isOpen());
  QCOMPARE(reader.length(), long(content.size()));
  // Reads elsewhere first, so that the blocks kept are not the ones this read needs.
  for (const long elsewhere : {3 * kBlock, 6 * kBlock, kBlock, 4 * kBlock, 2 * kBlock}) {
    reader.seek(elsewhere, TagLib::IOStream::Beginning);
    QCOMPARE(reader.readBlock(16).size(), 16u);
  }
  reader.seek(offset, TagLib::IOStream::Position(from));
  const long start = from == TagLib::IOStream::End ? content.size() + offset : std::max(0L, offset);
  QCOMPARE(reader.tell(), start);
  const TagLib::ByteVector got = reader.readBlock(static_cast<unsigned long>(length));
  const QByteArray expected = start >= content.size() ? QByteArray() : content.mid(start, length);
  QCOMPARE(QByteArray(got.data(), int(got.size())), expected);
  QCOMPARE(reader.tell(), start + long(expected.size()));
}

void TestBlockReader::aMissingFileIsNotOpen() {
  QTemporaryDir dir;
  BlockReader reader(QFile::encodeName(dir.filePath(QStringLiteral("none.mp3"))));
  QVERIFY(!reader.isOpen());
  QCOMPARE(reader.readBlock(10).size(), 0u);
  BlockReader folder(QFile::encodeName(dir.path()));
  QVERIFY(!folder.isOpen());
}

QTEST_GUILESS_MAIN(TestBlockReader)
#include "tst_blockreader.moc"
