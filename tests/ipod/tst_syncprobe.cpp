#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "core/catalogue.h"
#include "core/log.h"
#include "ipod/syncprobe.h"
#include "platform/volumelister.h"
#include "support/scriptedprompter.h"

namespace {

const QString kEnabled = QStringLiteral("iPod has \"Auto-update\" enabled and must be ejected before running iTunes.");
const QString kDisabled = QStringLiteral("iPod has \"Auto-update\" disabled, not necessary to eject it.");
const QString kEjected = QStringLiteral("iPod successfully ejected.");
const QString kCancelled = QStringLiteral("Import in iTunes cancelled by User.");

QString ejectQuestion(const QString& root) {
  return QStringLiteral(
             "iPod on drive %1 is not set to \"Manually manage songs and playlists\".\r\n\r\nYou MUST properly eject "
             "and disconnect the iPod before continue\r\n or iTunes may delete songs!")
      .arg(root);
}

// Mounted volumes that a test can unmount.
class Mounts : public VolumeLister {
 public:
  QList<Volume> volumes() const override { return volumes_; }
  QString volumeLabel(const QString&) const override { return {}; }
  void mount(const QString& root, bool readOnly = false) { volumes_.append({root, VolumeKind::Removable, readOnly}); }
  void unmount(const QString& root) {
    volumes_.removeIf([&](const Volume& v) { return v.mountRoot == root; });
  }

 private:
  QList<Volume> volumes_;
};

// Answers the eject question from the queue and lets the test act (unplug the iPod) at each one.
class EjectPrompter : public ScriptedPrompter {
 public:
  bool askOkCancel(const QString& text, const QString& caption, MessageIcon icon) override {
    ++asked;
    if (onAsk) onAsk(asked);
    return ScriptedPrompter::askOkCancel(text, caption, icon);
  }
  std::function<void(int)> onAsk;
  int asked = 0;
};

// A fake iPod tree in a temporary folder with a chosen iTunesPrefs file.
struct ProbeFixture {
  ProbeFixture() {
    catalogue.load(QStringLiteral("ENG"), QStringLiteral("4.2"));
    log = std::make_unique<Log>(catalogue, logDir.filePath(QStringLiteral("songlift4.log")));
    root = volumeDir.path() + QStringLiteral("/IPOD");
    QDir().mkpath(root + QStringLiteral("/iPod_Control/iTunes"));
    QDir().mkpath(root + QStringLiteral("/iPod_Control/Music"));
  }
  bool writePrefs(const QByteArray& bytes) {
    QFile f(iTunesPrefsPathOf(root));
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
  }
  static QByteArray prefsWithByte(char value, int size = 32) {
    QByteArray bytes(size, '\x7f');
    if (size > 10) bytes[10] = value;
    return bytes;
  }
  bool makeSafe() { return MakeiPodSafe(root, mounts, catalogue, *log, prompter); }

  Catalogue catalogue;
  QTemporaryDir logDir;
  QTemporaryDir volumeDir;
  std::unique_ptr<Log> log;
  EjectPrompter prompter;
  Mounts mounts;
  QString root;
};

}  // namespace

class TestSyncProbe : public QObject {
  Q_OBJECT
 private slots:
  void probe_data();
  void probe();
  void manualiPodIsNotEjected();
  void ejectLoopWaitsUntilTheiPodIsGone_data();
  void ejectLoopWaitsUntilTheiPodIsGone();
  void cancelStopsTheImport();
  void aFolderThatIsNoMountIsNotAskedFor();
  void aVolumeMountedReadOnlyIsNotAskedFor();
};

void TestSyncProbe::probe_data() {
  QTest::addColumn<bool>("fileExists");
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<bool>("automatic");
  QTest::newRow("no file") << false << QByteArray() << true;
  QTest::newRow("byte 1") << true << ProbeFixture::prefsWithByte(1) << true;
  QTest::newRow("byte 0") << true << ProbeFixture::prefsWithByte(0) << false;
  QTest::newRow("byte 2") << true << ProbeFixture::prefsWithByte(2) << false;
  QTest::newRow("exactly eleven bytes, byte 0") << true << ProbeFixture::prefsWithByte(0, 11) << false;
  QTest::newRow("ten bytes") << true << QByteArray(10, '\0') << true;
  QTest::newRow("empty file") << true << QByteArray() << true;
  // Only the eleventh byte counts, not its neighbours.
  QByteArray neighbours(32, '\1');
  neighbours[10] = '\0';
  QTest::newRow("ones around a zero") << true << neighbours << false;
}

void TestSyncProbe::probe() {
  QFETCH(bool, fileExists);
  QFETCH(QByteArray, bytes);
  QFETCH(bool, automatic);
  ProbeFixture f;
  if (fileExists) QVERIFY(f.writePrefs(bytes));
  QCOMPARE(ProbeAutoUpdate(f.root), automatic);
  // A trailing separator names the same iPod.
  QCOMPARE(ProbeAutoUpdate(f.root + QLatin1Char('/')), automatic);
  // The probe only reads.
  if (fileExists) {
    QFile prefs(iTunesPrefsPathOf(f.root));
    QVERIFY(prefs.open(QIODevice::ReadOnly));
    QCOMPARE(prefs.readAll(), bytes);
  } else {
    QVERIFY(!QFile::exists(iTunesPrefsPathOf(f.root)));
  }
}

void TestSyncProbe::manualiPodIsNotEjected() {
  ProbeFixture f;
  f.mounts.mount(f.root);
  QVERIFY(f.writePrefs(ProbeFixture::prefsWithByte(0)));
  QVERIFY(f.makeSafe());
  QCOMPARE(f.prompter.shown().size(), 0);
  QCOMPARE(f.log->lines(), QStringList{kDisabled});
}

void TestSyncProbe::ejectLoopWaitsUntilTheiPodIsGone_data() {
  QTest::addColumn<bool>("unmount");
  QTest::newRow("volume unmounted, its folder left behind") << true;
  QTest::newRow("iPod_Control gone") << false;
}

void TestSyncProbe::ejectLoopWaitsUntilTheiPodIsGone() {
  QFETCH(bool, unmount);
  ProbeFixture f;
  f.mounts.mount(f.root);
  QVERIFY(f.writePrefs(ProbeFixture::prefsWithByte(1)));
  // The user presses OK twice with the iPod still there, unplugs it, and presses OK once more.
  f.prompter.queueAnswers({true, true, true});
  f.prompter.onAsk = [&](int asked) {
    if (asked != 3) return;
    if (unmount)
      f.mounts.unmount(f.root);
    else
      QVERIFY(QDir(f.root + QStringLiteral("/iPod_Control")).removeRecursively());
  };
  QVERIFY(f.makeSafe());
  QCOMPARE(f.prompter.asked, 3);
  QCOMPARE(f.prompter.pendingAnswers(), 0);
  for (const ScriptedPrompter::Shown& shown : f.prompter.shown()) {
    QCOMPARE(shown.text, ejectQuestion(f.root));
    QCOMPARE(shown.caption, QStringLiteral("iTunes Import"));
    QCOMPARE(shown.icon, MessageIcon::Information);
  }
  QCOMPARE(f.log->lines(), (QStringList{kEnabled, kEjected}));
}

void TestSyncProbe::cancelStopsTheImport() {
  ProbeFixture f;
  f.mounts.mount(f.root);
  // No iTunesPrefs at all counts as automatic.
  f.prompter.queueAnswers({true, false});
  QVERIFY(!f.makeSafe());
  QCOMPARE(f.prompter.asked, 2);
  QCOMPARE(f.log->lines(), (QStringList{kEnabled, kCancelled}));
}

void TestSyncProbe::aFolderThatIsNoMountIsNotAskedFor() {
  // An iPod copied into a folder of a disk cannot be updated by a player: nothing to eject.
  ProbeFixture f;
  QVERIFY(f.writePrefs(ProbeFixture::prefsWithByte(1)));
  QVERIFY(!iPodStillConnected(f.root, f.mounts));
  QVERIFY(f.makeSafe());
  QCOMPARE(f.prompter.asked, 0);
  QCOMPARE(f.log->lines(), (QStringList{kEnabled, QStringLiteral("The iPod at ") + f.root +
                                                      QStringLiteral(" is a folder, not a connected device: there is "
                                                                     "nothing to eject.")}));
  // Mounted, it is asked for, also when named with a trailing separator.
  f.mounts.mount(f.root);
  QVERIFY(iPodStillConnected(f.root + QLatin1Char('/'), f.mounts));
}

void TestSyncProbe::aVolumeMountedReadOnlyIsNotAskedFor() {
  // A disk image of an iPod mounted read-only: no player can change it, whatever its setting says.
  ProbeFixture f;
  QVERIFY(f.writePrefs(ProbeFixture::prefsWithByte(1)));
  f.mounts.mount(f.root, true);
  QVERIFY(iPodStillConnected(f.root, f.mounts));
  QVERIFY(iPodMountedReadOnly(f.root + QLatin1Char('/'), f.mounts));
  QVERIFY(f.makeSafe());
  QCOMPARE(f.prompter.asked, 0);
  QCOMPARE(f.log->lines(),
           (QStringList{kEnabled, QStringLiteral("iPod on drive ") + f.root +
                                      QStringLiteral(" is mounted read-only, no player can update it: not necessary "
                                                     "to eject it.")}));
  // Only the volume's root counts: a folder below it is a copy, which the read-only flag says nothing about.
  QVERIFY(!iPodMountedReadOnly(f.root + QStringLiteral("/iPod_Control"), f.mounts));
}

QTEST_GUILESS_MAIN(TestSyncProbe)
#include "tst_syncprobe.moc"
