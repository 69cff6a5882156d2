/*
 * Checks BlockReader, a TagLib IOStream over a file path, against the file's own bytes. It covers
 * seeks from the start or the end, reads across block borders, and reads past the end or before
 * the start. Before the checked read, reads elsewhere fill the kept blocks with others. After
 * reading, a small file's whole content and identity come from content(), while a larger one gives
 * none. A missing path or a folder is not open and reads nothing.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include "itunes/blockreader.h"

// The reader TagLib reads songs through must give the bytes a plain file gives, wherever the reads
// fall among its blocks.
class TestBlockReader : public QObject {
  Q_OBJECT
 private slots:
  void readsWhatTheFileHolds_data();
  void readsWhatTheFileHolds();
  void handsOnTheWholeContentOfASmallFile();
  void aMissingFileIsNotOpen();
};

namespace {
// 64 KiB; the test sizes are built from it, e.g. 3 * kBlock + 17 is 196625 bytes.
constexpr long kBlock = 64 * 1024;

// A file of size bytes at path, each byte telling its place, so that a byte from the wrong place shows.
QByteArray writeCounting(const QString& path, long size) {
  QByteArray content(size, '\0');
  // The i / 251 term shifts the pattern every 251 bytes: i = 1 gives 7, but i = 251 gives (1757 +
  // 1) & 0xff = 222.
  for (int i = 0; i < content.size(); ++i) content[i] = char((i * 7 + i / 251) & 0xff);
  QFile file(path);
  // An empty array tells the caller the file could not be written.
  if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) return {};
  return content;
}
}  // namespace

void TestBlockReader::readsWhatTheFileHolds_data() {
  QTest::addColumn<long>("size");
  QTest::addColumn<long>("offset");
  QTest::addColumn<int>("from");  // TagLib::IOStream::Position
  QTest::addColumn<long>("length");
  // Seven blocks and a bit is read in blocks; three and a bit is read whole.
  for (const long size : {7 * kBlock + 1234, 3 * kBlock + 17}) {
    const char* kind = size > 4 * kBlock ? "in blocks" : "whole";
    QTest::addRow("%s: the head", kind) << size << 0L << int(TagLib::IOStream::Beginning) << 10L;
    QTest::addRow("%s: across a block's end", kind) << size << kBlock - 3 << int(TagLib::IOStream::Beginning) << 10L;
    QTest::addRow("%s: over several blocks", kind) << size << 5L << int(TagLib::IOStream::Beginning) << 6 * kBlock;
    QTest::addRow("%s: the tail, from the end", kind) << size << -128L << int(TagLib::IOStream::End) << 128L;
    // From 5 before the end, a read of 100 yields only the last 5 bytes.
    QTest::addRow("%s: past the end", kind) << size << -5L << int(TagLib::IOStream::End) << 100L;
    QTest::addRow("%s: beyond the end", kind) << size << 10L << int(TagLib::IOStream::End) << 100L;
    // A seek to before the start is taken as offset 0, as the expected start below shows.
    QTest::addRow("%s: before the start", kind) << size << -10L << int(TagLib::IOStream::Beginning) << 4L;
  }
}

void TestBlockReader::readsWhatTheFileHolds() {
  QFETCH(long, size);
  QFETCH(long, offset);
  QFETCH(int, from);
  QFETCH(long, length);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("song.mp3"));
  const QByteArray content = writeCounting(path, size);
  QVERIFY(!content.isEmpty());

  BlockReader reader(QFile::encodeName(path));
  QVERIFY(reader.isOpen());
  QCOMPARE(reader.length(), long(content.size()));
  // Reads elsewhere first, so that the blocks kept are not the ones this read needs.
  for (const long elsewhere : {3 * kBlock, 6 * kBlock, kBlock, 4 * kBlock, 2 * kBlock}) {
    // Offsets beyond the smaller file are skipped.
    if (elsewhere >= size) continue;
    reader.seek(elsewhere, TagLib::IOStream::Beginning);
    QCOMPARE(reader.readBlock(16).size(), 16u);
  }
  reader.seek(offset, TagLib::IOStream::Position(from));
  // Worked example: for 196625 bytes and End -128 the start is 196497; for Beginning -10 it is 0.
  const long start = from == TagLib::IOStream::End ? content.size() + offset : std::max(0L, offset);
  QCOMPARE(reader.tell(), start);
  const TagLib::ByteVector got = reader.readBlock(static_cast<unsigned long>(length));
  // A read starting at or past the end yields nothing and leaves tell at the start.
  const QByteArray expected = start >= content.size() ? QByteArray() : content.mid(start, length);
  QCOMPARE(QByteArray(got.data(), int(got.size())), expected);
  QCOMPARE(reader.tell(), start + long(expected.size()));
}

void TestBlockReader::handsOnTheWholeContentOfASmallFile() {
  QTemporaryDir dir;
  const QString small = dir.filePath(QStringLiteral("small.mp3"));
  const QString large = dir.filePath(QStringLiteral("large.mp3"));
  const QByteArray content = writeCounting(small, 3 * kBlock + 17);
  QVERIFY(!content.isEmpty() && !writeCounting(large, 5 * kBlock).isEmpty());

  BlockReader smallReader(QFile::encodeName(small));
  // Nothing before it is read.
  QVERIFY(!smallReader.content());
  smallReader.seek(-10, TagLib::IOStream::End);
  QCOMPARE(smallReader.readBlock(10).size(), 10u);
  // After reading only the last 10 bytes, content() covers the whole file, not just the blocks
  // read.
  const std::optional<FileContent> whole = smallReader.content();
  QVERIFY(whole);
  QCOMPARE(whole->bytes, content);
  struct stat facts;
  QVERIFY(::stat(QFile::encodeName(small).constData(), &facts) == 0);
  // The identity kept with the content matches a fresh stat of the same file.
  QVERIFY(isSameUnchangedFile(whole->identity, facts));

  BlockReader largeReader(QFile::encodeName(large));
  QCOMPARE(largeReader.readBlock(10).size(), 10u);
  // A file of five blocks gives no content even after a read.
  QVERIFY(!largeReader.content());
}

void TestBlockReader::aMissingFileIsNotOpen() {
  QTemporaryDir dir;
  BlockReader reader(QFile::encodeName(dir.filePath(QStringLiteral("none.mp3"))));
  QVERIFY(!reader.isOpen());
  QCOMPARE(reader.readBlock(10).size(), 0u);
  // A folder path also counts as not open.
  BlockReader folder(QFile::encodeName(dir.path()));
  QVERIFY(!folder.isOpen());
}

QTEST_GUILESS_MAIN(TestBlockReader)
#include "tst_blockreader.moc"
