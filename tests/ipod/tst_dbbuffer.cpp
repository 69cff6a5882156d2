// The primitives every record reader shares: the tag search, bounded field reads and string decoding.

#include <QTest>

#include "ipod/dbbuffer.h"

class TestDBBuffer : public QObject {
  Q_OBJECT

 private slots:
  void getHeaderPos_data();
  void getHeaderPos();
  void fieldsOutsideTheBufferThrow();
  void readString_data();
  void readString();
};

void TestDBBuffer::getHeaderPos_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<qint64>("from");
  QTest::addColumn<qint64>("to");
  // found is the tag's start index, or -1 when no whole tag lies in the range.
  QTest::addColumn<qint64>("found");
  const QByteArray two("xxmhitxxmhitx");  // tags at 2 and 8; last index 12
  QTest::newRow("first from 0") << two << qint64(0) << qint64(12) << qint64(2);
  QTest::newRow("at from") << two << qint64(2) << qint64(12) << qint64(2);
  QTest::newRow("after from") << two << qint64(3) << qint64(12) << qint64(8);
  // The tag at 8 occupies 8 to 11, and a tag must end before to; with to = 11 it does not, so
  // nothing is found.
  QTest::newRow("tag must end before to") << two << qint64(3) << qint64(11) << qint64(-1);
  QTest::newRow("tag ending just before to") << two << qint64(3) << qint64(12) << qint64(8);
  // The tag at 2 ends at 5, which is not before to = 5.
  QTest::newRow("range shorter than a tag") << two << qint64(2) << qint64(5) << qint64(-1);
  QTest::newRow("to before from") << two << qint64(8) << qint64(0) << qint64(-1);
  // Callers pass the last index as `to`, so a tag in the final four bytes is not found.
  QTest::newRow("tag in the final four bytes") << QByteArray("xxmhit") << qint64(0) << qint64(5) << qint64(-1);
  // A to past the buffer acts as the buffer's end, just as a negative from acts as 0 below.
  QTest::newRow("to past the buffer") << QByteArray("xxmhit") << qint64(0) << qint64(1000) << qint64(2);
  QTest::newRow("negative from") << two << qint64(-100) << qint64(12) << qint64(2);
  QTest::newRow("from past the buffer") << two << qint64(100) << qint64(200) << qint64(-1);
  QTest::newRow("case-sensitive") << QByteArray("xxMHITxxxx") << qint64(0) << qint64(9) << qint64(-1);
  // An empty buffer with to = -1, the last index a caller would pass for it, finds nothing.
  QTest::newRow("empty buffer") << QByteArray() << qint64(0) << qint64(-1) << qint64(-1);
}

void TestDBBuffer::getHeaderPos() {
  QFETCH(QByteArray, bytes);
  QFETCH(qint64, from);
  QFETCH(qint64, to);
  QTEST(DBBuffer(bytes).GetHeaderPos("mhit", from, to), "found");
}

void TestDBBuffer::fieldsOutsideTheBufferThrow() {
  // Eight bytes: the first four read little-endian as 0x04030201, the last four as -1 signed or
  // 0xffffffff unsigned.
  const DBBuffer b(QByteArray("\x01\x02\x03\x04\xff\xff\xff\xff", 8));
  QCOMPARE(b.int32At(0), 0x04030201);
  QCOMPARE(b.int32At(4), -1);
  QCOMPARE(b.uint32At(4), 0xffffffffu);
  QCOMPARE(b.byteAt(7), quint8(0xff));
  // A four-byte read must fit whole. At 5 it would need bytes 5 to 8, one past the end, so it
  // throws instead of reading part of the field.
  QVERIFY_THROWS_EXCEPTION(RecordOutOfRange, b.int32At(5));
  QVERIFY_THROWS_EXCEPTION(RecordOutOfRange, b.int32At(-1));
  QVERIFY_THROWS_EXCEPTION(RecordOutOfRange, b.byteAt(8));
  // Offsets at both ends of qint64 must still throw, so the bounds check cannot wrap around back
  // into the buffer.
  QVERIFY_THROWS_EXCEPTION(RecordOutOfRange, b.uint32At(std::numeric_limits<qint64>::max()));
  QVERIFY_THROWS_EXCEPTION(RecordOutOfRange, b.uint32At(std::numeric_limits<qint64>::min()));
}

void TestDBBuffer::readString_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<qint64>("start");
  QTest::addColumn<qint64>("end");
  QTest::addColumn<QString>("text");
  // UTF-16 little-endian pairs; end is the last byte index, inclusive, so 0 to 5 covers all three
  // units.
  const QByteArray abc("A\0B\0C\0", 6);
  QTest::newRow("whole") << abc << qint64(0) << qint64(5) << "ABC";
  // 0 to 4 is five bytes; the unpaired last byte is dropped, leaving two units.
  QTest::newRow("odd range drops the last byte") << abc << qint64(0) << qint64(4) << "AB";
  QTest::newRow("one byte") << abc << qint64(0) << qint64(0) << "";
  QTest::newRow("end before start") << abc << qint64(3) << qint64(1) << "";
  QTest::newRow("start past the buffer") << abc << qint64(6) << qint64(9) << "";
  QTest::newRow("end past the buffer stops at its end") << abc << qint64(2) << qint64(100) << "BC";
  QTest::newRow("half a pair at the end of the buffer") << QByteArray("A\0B", 3) << qint64(0) << qint64(3) << "A";
  QTest::newRow("negative start") << abc << qint64(-2) << qint64(3) << "";
  // Zero units are removed wherever they are, not treated as a terminator: the A after the leading
  // zero unit still comes through.
  QTest::newRow("zero units dropped") << QByteArray("\0\0A\0\0\0", 6) << qint64(0) << qint64(5) << "A";
  // Both bytes of a unit count, the second being the high one, so 0x42 0x30 reads as U+3042.
  QTest::newRow("high bytes") << QByteArray("\x42\x30\x44\x30", 4) << qint64(0) << qint64(3)
                              << QStringLiteral("\u3042\u3044");
}

void TestDBBuffer::readString() {
  QFETCH(QByteArray, bytes);
  QFETCH(qint64, start);
  QFETCH(qint64, end);
  QTEST(DBBuffer(bytes).ReadString(start, end), "text");
}

QTEST_GUILESS_MAIN(TestDBBuffer)
#include "tst_dbbuffer.moc"
