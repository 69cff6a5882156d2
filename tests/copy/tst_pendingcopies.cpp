/*
 * Checks which group of staged copies holds a target name. Before each row, init fills one group
 * of two, starts flushing it, and puts a third copy into the next group. The data rows then ask
 * holderOf about each name twice: while that group is flushing, and after takeFlushed has handed
 * it back. A name counts as held when it matches another name in any letter case, or when a held
 * name is one of its numbered forms, such as "Intro 1" for "Intro".
 */
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "copy/pendingcopies.h"
#include "copy/targetpathrules.h"
#include "core/log.h"
#include "support/englishcatalogue.h"
#include "support/songfiles.h"

// Registered so that Holder values can sit in QTest data columns.
Q_DECLARE_METATYPE(PendingCopies::Holder)

class TestPendingCopies : public QObject {
  Q_OBJECT
 private slots:
  // QTest runs init again before each data row, so no row sees a group emptied by an earlier row's
  // takeFlushed.
  void init();
  void aNameIsHeldByTheGroupThatWillTakeIt_data();
  void aNameIsHeldByTheGroupThatWillTakeIt();

 private:
  PendingCopies::Copy written(const char* name);
  QTemporaryDir dir_;
  std::unique_ptr<Log> log_;
  std::unique_ptr<TargetPathRules> rules_;
  std::unique_ptr<PendingCopies> pending_;
};

void TestPendingCopies::init() {
  log_ = std::make_unique<Log>(englishCatalogue(), dir_.filePath(QStringLiteral("songlift4.log")));
  rules_ = std::make_unique<TargetPathRules>(englishCatalogue(), *log_, PathFlavour::Posix);
  QVERIFY(writeFile(dir_.filePath(QStringLiteral("source.mp3")), QByteArray(100, 'x')));
  // Two copies to a group: "Intro 1.mp3" and "Outro.mp3" are flushed while "Song 2.mp3" fills the
  // next.
  pending_ = std::make_unique<PendingCopies>(*rules_, 2);
  // add returns false while the group still has room, and true once this second copy fills it.
  QVERIFY(!pending_->add(written("Band/Intro 1.mp3")));
  QVERIFY(pending_->add(written("Band/Outro.mp3")));
  // After the flush starts, the next add goes to a new filling group, which is why "Song 2" is
  // held by Filling.
  pending_->startFlush();
  QVERIFY(!pending_->add(written("Band/Song 2.mp3")));
}

PendingCopies::Copy TestPendingCopies::written(const char* name) {
  PendingCopies::Copy copy;
  copy.target = dir_.filePath(QLatin1String(name));
  copy.copy = std::make_unique<StagedCopy>();
  // The Band folder must exist before write can place the staged copy at its target.
  QDir().mkpath(dir_.filePath(QStringLiteral("Band")));
  copy.copy->write(dir_.filePath(QStringLiteral("source.mp3")), copy.target);
  return copy;
}

void TestPendingCopies::aNameIsHeldByTheGroupThatWillTakeIt_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<PendingCopies::Holder>("holder");
  QTest::addColumn<PendingCopies::Holder>("holderOnceFlushed");
  using H = PendingCopies::Holder;
  QTest::newRow("a name of the group being flushed") << "Band/Outro.mp3" << H::Flushing << H::None;
  QTest::newRow("in other letter case") << "Band/OUTRO.mp3" << H::Flushing << H::None;
  QTest::newRow("a name one of its numbered names is taken by") << "Band/Intro.mp3" << H::Flushing << H::None;
  QTest::newRow("that numbered name") << "Band/Intro 1.mp3" << H::Flushing << H::None;
  QTest::newRow("a name the filling group takes a numbered name of") << "Band/Song.mp3" << H::Filling << H::Filling;
  QTest::newRow("another name") << "Band/Interlude.mp3" << H::None << H::None;
  QTest::newRow("the same name in another folder") << "Other/Outro.mp3" << H::None << H::None;
}

void TestPendingCopies::aNameIsHeldByTheGroupThatWillTakeIt() {
  QFETCH(QString, name);
  QFETCH(PendingCopies::Holder, holder);
  QFETCH(PendingCopies::Holder, holderOnceFlushed);
  const QString path = dir_.filePath(name);
  QCOMPARE(pending_->holderOf(path, 0), holder);

  // takeFlushed ends the flush, so names of the flushed group fall to None while the filling group
  // still holds its own.
  const PendingCopies::Flushed flushed = pending_->takeFlushed({});
  QCOMPARE(flushed.copies.size(), std::size_t(2));
  QCOMPARE(flushed.copies[0].target, dir_.filePath(QStringLiteral("Band/Intro 1.mp3")));
  // One error value per flushed copy, all of them zero.
  QCOMPARE(flushed.errors, std::vector<int>(2, 0));
  QVERIFY(!pending_->flushing());
  QCOMPARE(pending_->holderOf(path, 0), holderOnceFlushed);
}

QTEST_GUILESS_MAIN(TestPendingCopies)
#include "tst_pendingcopies.moc"
