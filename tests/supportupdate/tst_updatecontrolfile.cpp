/*
 * Tests the reading of a signed update control file. SignedUpdate makes a key pair, builds
 * control-file text and signs it; readSignedControlFile takes the text, the signature and the
 * public key and returns a status, the parsed file and any unsafe path. The cases cover which
 * relative paths isSafeUpdatePath accepts, a good file read field by field, malformed files that
 * must come back Damaged, and spoiled signatures or keys that are refused before parsing.
 */
#include <QTest>

#include "support/signedupdate.h"
#include "support/updatecontrolfile.h"

using Status = ControlFileResult::Status;

class TestUpdateControlFile : public QObject {
  Q_OBJECT
 private slots:
  void safePaths_data();
  void safePaths();
  void signedFileIsRead();
  void malformedFilesAreDamaged_data();
  void malformedFilesAreDamaged();
  void signatureIsCheckedBeforeReading_data();
  void signatureIsCheckedBeforeReading();
};

void TestUpdateControlFile::safePaths_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<bool>("safe");
  QTest::newRow("file") << "songlift" << true;
  QTest::newRow("in a folder") << "help/images/logo.png" << true;
  // Two dots are refused only as a whole path part, not inside a name.
  QTest::newRow("dots inside a name") << "lib..so" << true;
  QTest::newRow("empty") << "" << false;
  QTest::newRow("parent") << ".." << false;
  QTest::newRow("parent inside") << "help/../../songlift" << false;
  QTest::newRow("current folder part") << "./songlift" << false;
  QTest::newRow("absolute") << "/usr/bin/songlift" << false;
  QTest::newRow("empty part") << "help//songlift" << false;
  QTest::newRow("closing slash") << "help/" << false;
  // A backslash or a drive-letter prefix also makes a path unsafe, so Windows-style escapes are
  // refused too.
  QTest::newRow("backslash") << "..\\songlift" << false;
  QTest::newRow("drive letter") << "C:songlift" << false;
}

void TestUpdateControlFile::safePaths() {
  QFETCH(QString, path);
  QFETCH(bool, safe);
  QCOMPARE(isSafeUpdatePath(path), safe);
}

void TestUpdateControlFile::signedFileIsRead() {
  SignedUpdate maker;
  // The second path holds a non-ASCII letter, a space and a semicolon, the file line's field
  // separator, so the reader must take everything after the third separator as the path.
  const QByteArray text = SignedUpdate::controlFile(
      QStringLiteral("4.3.1.0"), {{QStringLiteral("songlift"), "abc"}, {QString::fromUtf8("help/Über; uns.html"), ""}});
  const ControlFileResult read = readSignedControlFile(text, maker.sign(text), maker.publicKey());
  QCOMPARE(read.status, Status::Ok);
  QCOMPARE(read.controlFile.version, QVersionNumber({4, 3, 1, 0}));
  QCOMPARE(read.controlFile.date, QDate(2026, 12, 13));
  QCOMPARE(read.controlFile.files.size(), 2);
  const UpdateFile& first = read.controlFile.files.at(0);
  QCOMPARE(first.path, QStringLiteral("songlift"));
  // Size, CRC-32 and SHA-256 all describe the three bytes "abc", so each field of the file line is
  // checked against the bytes it was made from.
  QCOMPARE(first.size, qint64(3));
  QCOMPARE(first.crc32, 0x352441c2u);  // CRC-32 of "abc"
  QCOMPARE(first.sha256.toHex(), QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
  QCOMPARE(read.controlFile.files.at(1).path, QString::fromUtf8("help/Über; uns.html"));
  QCOMPARE(read.controlFile.files.at(1).size, qint64(0));
}

void TestUpdateControlFile::malformedFilesAreDamaged_data() {
  const QByteArray line = SignedUpdate::fileLine(QStringLiteral("songlift"), "abc");
  const QByteArray head = "WebUpdate\nversion=4.3.0.0\ndate=13/12/2026\n";
  QTest::addColumn<QByteArray>("text");
  // Each row is signed with the right key in the test, so only parsing can fail; each row spoils
  // one part of an otherwise valid head and file line.
  QTest::newRow("no marker") << "version=4.3.0.0\ndate=13/12/2026\n" + line;
  QTest::newRow("other marker") << "WebUpdate2\nversion=4.3.0.0\ndate=13/12/2026\n" + line;
  QTest::newRow("no version") << "WebUpdate\ndate=13/12/2026\n" + line;
  QTest::newRow("version with a suffix") << "WebUpdate\nversion=4.3beta\ndate=13/12/2026\n" + line;
  QTest::newRow("two versions") << head + "version=9.0\n" + line;
  QTest::newRow("no date") << "WebUpdate\nversion=4.3.0.0\n" + line;
  QTest::newRow("date in another format") << "WebUpdate\nversion=4.3.0.0\ndate=2026-12-13\n" + line;
  QTest::newRow("no files") << head;
  QTest::newRow("unknown line") << head + line + "run=rm -rf /\n";
  QTest::newRow("negative size") << head + "file=-1;00000000;" + QByteArray(64, '0') + ";songlift\n";
  QTest::newRow("short checksum") << head + "file=3;352441c;" + QByteArray(64, '0') + ";songlift\n";
  QTest::newRow("checksum not hex") << head + "file=3;352441cg;" + QByteArray(64, '0') + ";songlift\n";
  QTest::newRow("short SHA-256") << head + "file=3;352441c2;" + QByteArray(63, '0') + ";songlift\n";
  QTest::newRow("no path") << head + "file=3;352441c2;" + QByteArray(64, '0') + ";\n";
  QTest::newRow("same file twice") << head + line + line;
  QTest::newRow("path not UTF-8") << head + "file=3;352441c2;" + QByteArray(64, '0') + ";song\xfflift\n";
}

void TestUpdateControlFile::malformedFilesAreDamaged() {
  QFETCH(QByteArray, text);
  SignedUpdate maker;
  const ControlFileResult read = readSignedControlFile(text, maker.sign(text), maker.publicKey());
  QCOMPARE(read.status, Status::Damaged);
  // A damaged file gives back no partial list of files.
  QVERIFY(read.controlFile.files.isEmpty());
}

void TestUpdateControlFile::signatureIsCheckedBeforeReading_data() {
  QTest::addColumn<int>("spoil");
  QTest::addColumn<Status>("expected");
  QTest::newRow("no signature") << 0 << Status::NotSigned;
  // A signature of only whitespace counts as no signature, not as a wrong one.
  QTest::newRow("blank signature file") << 1 << Status::NotSigned;
  QTest::newRow("signature cut short") << 2 << Status::BadSignature;
  QTest::newRow("one byte of the file changed") << 3 << Status::BadSignature;
  QTest::newRow("key of another size") << 4 << Status::BadSignature;
}

void TestUpdateControlFile::signatureIsCheckedBeforeReading() {
  QFETCH(int, spoil);
  QFETCH(Status, expected);
  SignedUpdate maker;
  // "../escape" is an unsafe path, so only a believed file could report it; the final check shows
  // it is never reported when the signature fails.
  QByteArray text = SignedUpdate::controlFile(QStringLiteral("4.3"), {{QStringLiteral("../escape"), "x"}});
  QByteArray signature = maker.sign(text);
  QByteArray key = maker.publicKey();
  if (spoil == 0) signature.clear();
  if (spoil == 1) signature = " \r\n";
  // The signature stays valid Base64 but is cut to 63 decoded bytes.
  if (spoil == 2) signature = QByteArray::fromBase64(signature).left(63).toBase64();
  if (spoil == 3) text[text.size() - 2] = 'X';
  // A public key one byte short is reported as a bad signature, not as an error of its own.
  if (spoil == 4) key.chop(1);
  const ControlFileResult read = readSignedControlFile(text, signature, key);
  QCOMPARE(read.status, expected);
  // An unbelieved file is not read, so even its unsafe path is not looked at.
  QVERIFY(read.unsafePath.isEmpty());
}

QTEST_GUILESS_MAIN(TestUpdateControlFile)
#include "tst_updatecontrolfile.moc"
