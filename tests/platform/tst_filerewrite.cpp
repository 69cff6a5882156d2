#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/filerewrite.h"
#include "support/songfiles.h"

namespace {

const QDateTime fileTime = QDateTime::fromString(QStringLiteral("2009-05-06T07:08:09Z"), Qt::ISODate);

// Every name in folder, hidden ones included, so that a left-over copy shows.
QStringList namesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// An edit that appends text to the copy.
CopyEditor appending(const QByteArray& text) {
  return [text](const QString& copy) {
    QFile f(copy);
    return f.open(QIODevice::Append) && f.write(text) == text.size() ? CopyEdit::Changed : CopyEdit::Failed;
  };
}

// Adds file to group with an edit that ends with outcome (appending " new" when it is Changed), made
// on the copy on the disk or on the bytes in memory.
CopyEdit addTo(FileRewrites& group, const QString& file, CopyEdit outcome, bool inMemory) {
  if (inMemory) {
    return group.addInMemory(file, [outcome](QByteArray& bytes) {
      if (outcome == CopyEdit::Changed) bytes += " new";
      return outcome;
    });
  }
  if (outcome == CopyEdit::Changed) return group.add(file, appending(" new"));
  return group.add(file, [outcome](const QString&) { return outcome; });
}

}  // namespace

class TestFileRewrite : public QObject {
  Q_OBJECT
 private slots:
  void aGroupChangesNothingUntilItIsFinished_data();
  void aGroupChangesNothingUntilItIsFinished();
  void copiesLeftByAKilledRunAreRemoved();
  void aKilledGroupLeavesNoCopyBehind();
  void contentReadBeforeIsTakenOnlyForTheUnchangedFile_data();
  void contentReadBeforeIsTakenOnlyForTheUnchangedFile();
};

void TestFileRewrite::aGroupChangesNothingUntilItIsFinished_data() {
  QTest::addColumn<bool>("finish");
  QTest::addColumn<bool>("inMemory");
  for (const bool inMemory : {false, true}) {
    const char* how = inMemory ? "edited in memory" : "edited on the disk";
    QTest::addRow("finished, %s", how) << true << inMemory;
    QTest::addRow("dropped unfinished, %s", how) << false << inMemory;
  }
}

void TestFileRewrite::aGroupChangesNothingUntilItIsFinished() {
  QFETCH(bool, finish);
  QFETCH(bool, inMemory);
  QTemporaryDir dir;
  const auto path = [&dir](const char* name) { return dir.filePath(QLatin1String(name)); };
  for (const char* name : {"a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3"}) {
    QVERIFY(writeFile(path(name), "old"));
    QFile f(path(name));
    QVERIFY(f.open(QIODevice::ReadWrite) && f.setFileTime(fileTime, QFileDevice::FileModificationTime));
  }
  QStringList left;
  {
    FileRewrites group;
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
      QCOMPARE(addTo(group, path(name), CopyEdit::Changed, inMemory), CopyEdit::Changed);
    // An edit that fails, or finds nothing to change, leaves its file alone and joins nothing.
    QCOMPARE(addTo(group, path("d.mp3"), CopyEdit::Failed, inMemory), CopyEdit::Failed);
    QCOMPARE(addTo(group, path("e.mp3"), CopyEdit::Unchanged, inMemory), CopyEdit::Unchanged);
    QCOMPARE(group.size(), 3);
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) QCOMPARE(readFile(path(name)), QByteArray("old"));
    // Changed by someone else while the group waits: that change stays.
    QVERIFY(writeFile(path("b.mp3"), "theirs"));
    if (finish) left = group.finish();
  }
  QCOMPARE(left, finish ? QStringList{path("b.mp3")} : QStringList());
  QCOMPARE(readFile(path("a.mp3")), finish ? QByteArray("old new") : QByteArray("old"));
  QCOMPARE(readFile(path("c.mp3")), finish ? QByteArray("old new") : QByteArray("old"));
  QCOMPARE(readFile(path("b.mp3")), QByteArray("theirs"));
  QCOMPARE(readFile(path("d.mp3")), QByteArray("old"));
  QCOMPARE(readFile(path("e.mp3")), QByteArray("old"));
  // The rewritten files keep their times, and no copy is left.
  QCOMPARE(QFileInfo(path("a.mp3")).lastModified().toUTC(), fileTime);
  QCOMPARE(namesIn(dir.path()), QStringList({"a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3"}));
}

void TestFileRewrite::contentReadBeforeIsTakenOnlyForTheUnchangedFile_data() {
  QTest::addColumn<QByteArray>("after");  // what the file holds when it is rewritten; empty: as it was
  QTest::addColumn<bool>("touched");      // its time changed since it was read
  QTest::addColumn<QByteArray>("expected");
  // The bytes known differ from the file's only so that the test sees which were edited.
  QTest::newRow("unchanged since it was read") << QByteArray() << false << QByteArray("OLD new");
  QTest::newRow("written since") << QByteArray("newer") << false << QByteArray("newer new");
  QTest::newRow("the same size, a later time") << QByteArray("odd") << true << QByteArray("odd new");
}

void TestFileRewrite::contentReadBeforeIsTakenOnlyForTheUnchangedFile() {
  QFETCH(QByteArray, after);
  QFETCH(bool, touched);
  QFETCH(QByteArray, expected);
  QTemporaryDir dir;
  const QString song = dir.filePath(QStringLiteral("a.mp3"));
  QVERIFY(writeFile(song, "old"));
  FileContent known;
  QVERIFY(::stat(QFile::encodeName(song).constData(), &known.identity) == 0);
  known.bytes = "OLD";
  if (!after.isEmpty()) QVERIFY(writeFile(song, after));
  if (touched) {
    QFile f(song);
    QVERIFY(f.open(QIODevice::ReadWrite) && f.setFileTime(fileTime, QFileDevice::FileModificationTime));
  }
  FileRewrites group;
  const auto appendNew = [](QByteArray& bytes) {
    bytes += " new";
    return CopyEdit::Changed;
  };
  QCOMPARE(group.addInMemory(song, appendNew, &known), CopyEdit::Changed);
  QCOMPARE(group.finish(), QStringList());
  QCOMPARE(readFile(song), expected);
}

void TestFileRewrite::copiesLeftByAKilledRunAreRemoved() {
  QTemporaryDir dir;
  const QString song = dir.filePath(QStringLiteral("a.mp3"));
  QVERIFY(writeFile(song, "old"));
  // A run killed between making its copies and putting them in place left them behind.
  QVERIFY(writeFile(dir.filePath(QStringLiteral(".songlift-1abc.part")), "old tagged"));
  QVERIFY(writeFile(dir.filePath(QStringLiteral(".songlift-2xyz.part")), "old tagged"));
  FileRewrites group;
  QCOMPARE(group.add(song, appending(" new")), CopyEdit::Changed);
  QCOMPARE(group.finish(), QStringList());
  QCOMPARE(readFile(song), QByteArray("old new"));
  QCOMPARE(namesIn(dir.path()), QStringList{"a.mp3"});
}

void TestFileRewrite::aKilledGroupLeavesNoCopyBehind() {
  QTemporaryDir dir;
  const auto path = [&dir](const char* name) { return dir.filePath(QLatin1String(name)); };
  for (const char* name : {"a.mp3", "b.mp3"}) QVERIFY(writeFile(path(name), "old"));
  // A process that edited its copies and is killed before it finishes them (no destructor runs).
  const pid_t child = ::fork();
  QVERIFY(child >= 0);
  if (child == 0) {
    FileRewrites group;
    const bool added = addTo(group, path("a.mp3"), CopyEdit::Changed, false) == CopyEdit::Changed &&
                       addTo(group, path("b.mp3"), CopyEdit::Changed, true) == CopyEdit::Changed;
    ::_exit(added ? 0 : 1);
  }
  int status = 0;
  QCOMPARE(::waitpid(child, &status, 0), child);
  QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The copies had no names yet: nothing of them is left, and the files are as they were.
  QCOMPARE(namesIn(dir.path()), QStringList({"a.mp3", "b.mp3"}));
  QCOMPARE(readFile(path("a.mp3")), QByteArray("old"));
}

QTEST_GUILESS_MAIN(TestFileRewrite)
#include "tst_filerewrite.moc"
