/*
 * Tests LinuxVolumeLister in two ways. classify() is checked offline: each row builds a small fake
 * sysfs tree in a temporary folder and passes a file-system type, mount root, block-device flag
 * and device folder. The other tests ask the running machine for its real mounts. Two of them
 * mount a tmpfs or a labelled loop volume first, and each skips when that mount cannot be made,
 * for example without root. The loop-volume test also runs findiPods() over the same lister to
 * check the caption it builds from the mount root and label.
 */
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include "core/catalogue.h"
#include "ipod/ipodscan.h"
#include "platform/linuxvolumelister.h"

namespace {

// Sysfs folders of a USB stick, an internal SATA disk and a card reader that flags its disk removable.
const QString kUsbDisk =
    QStringLiteral("devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb");
const QString kSataDisk = QStringLiteral("devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda");
const QString kCardReader = QStringLiteral("devices/pci0000:00/0000:00:1f.0/host3/target3:0:0/3:0:0:0/block/sdc");

// Builds a small sysfs-like tree: "path=content" writes a file, "path->target" makes a symlink.
bool buildTree(const QString& base, const QStringList& items) {
  QDir dir(base);
  for (const QString& item : items) {
    if (item.contains(QStringLiteral("->"))) {
      const QStringList parts = item.split(QStringLiteral("->"));
      // QFileInfo(...).path() gives the parent of the relative link name, for example
      // ".../dm-0/slaves" for ".../slaves/sdb1", so the folder that holds the link exists before
      // the link is made.
      if (!dir.mkpath(QFileInfo(parts.at(0)).path())) return false;
      // The link target is made absolute inside the same temporary tree, so following a "slaves"
      // entry leads to the fake partition folder and not to the machine's real /sys.
      if (!QFile::link(dir.filePath(parts.at(1)), dir.filePath(parts.at(0)))) return false;
      continue;
    }
    // The text after "=" becomes the file's content; value(1) gives an empty string when there is
    // no "=", so such an item makes an empty file.
    const QStringList parts = item.split(QLatin1Char('='));
    if (!dir.mkpath(QFileInfo(parts.at(0)).path())) return false;
    QFile file(dir.filePath(parts.at(0)));
    // Any folder, open or write failure stops the build at once and returns false, so a half-built
    // tree never reaches classify().
    if (!file.open(QIODevice::WriteOnly) || file.write(parts.value(1).toUtf8()) < 0) return false;
  }
  return true;
}

// Runs a program and waits up to 60 s. It counts as success only on a normal exit with code 0.
// When output is given, it receives stdout with surrounding whitespace and the trailing newline
// trimmed.
bool run(const QString& program, const QStringList& arguments, QString* output = nullptr) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(60000)) {
    // On timeout the process is killed and reaped before returning, so the QProcess is not
    // destroyed while its child still runs.
    process.kill();
    process.waitForFinished();
    return false;
  }
  if (output) *output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Returns the first volume whose mount root matches exactly, or null. The pointer points into the
// list, so callers keep that list alive while they use it.
const Volume* findVolume(const QList<Volume>& volumes, const QString& root) {
  for (const Volume& volume : volumes)
    if (volume.mountRoot == root) return &volume;
  return nullptr;
}

}  // namespace

class TestLinuxVolumeLister : public QObject {
  Q_OBJECT

 private slots:
  void classify_data();
  void classify();
  void listsTheMachinesMounts();
  void labelOfAFolderThatIsNoMountRootIsEmpty();
  void tmpfsMountIsRam();
  void labelledLoopVolumeIsRemovableAndFound();
};

// The first four columns follow the order of the braced input passed to
// LinuxVolumeLister::classify() below: file-system type, mount root, block-device flag, then sysfs
// device folder.
void TestLinuxVolumeLister::classify_data() {
  QTest::addColumn<QStringList>("tree");
  QTest::addColumn<QByteArray>("fileSystemType");
  QTest::addColumn<QString>("mountRoot");
  QTest::addColumn<bool>("blockDevice");
  QTest::addColumn<QString>("sysfsDevice");  // relative to the tree; empty when unknown
  QTest::addColumn<VolumeKind>("expected");

  // Each disk folder has a "removable" file, and each partition is a subfolder holding a
  // "partition" file. The card reader's disk alone says removable=1. The trailing newlines mirror
  // how such sysfs files read.
  const QStringList disks{kUsbDisk + "/removable=0\n",
                          kUsbDisk + "/sdb1/partition=1\n",
                          kSataDisk + "/removable=0\n",
                          kSataDisk + "/sda2/partition=2\n",
                          kCardReader + "/removable=1\n",
                          kCardReader + "/sdc1/partition=1\n",
                          "devices/virtual/block/loop0/removable=0\n"};

  // The USB disk's removable file reads 0, yet the row expects Removable. Compared with the SATA
  // rows, the only difference is the device path through the usb2 folder.
  QTest::newRow("USB stick partition") << disks << QByteArray("vfat") << "/mnt/stick" << true << kUsbDisk + "/sdb1"
                                       << VolumeKind::Removable;
  QTest::newRow("USB stick without partitions")
      << disks << QByteArray("vfat") << "/mnt/stick" << true << kUsbDisk << VolumeKind::Removable;
  // The flag sits on the parent disk, not on sdc1, so a partition must take its answer from the
  // disk above it.
  QTest::newRow("partition of a disk flagged removable")
      << disks << QByteArray("vfat") << "/mnt/card" << true << kCardReader + "/sdc1" << VolumeKind::Removable;
  QTest::newRow("internal disk partition")
      << disks << QByteArray("ext4") << "/" << true << kSataDisk + "/sda2" << VolumeKind::Fixed;
  QTest::newRow("loop device outside /media")
      << disks << QByteArray("ext4") << "/srv/image" << true << "devices/virtual/block/loop0" << VolumeKind::Fixed;
  // dm-0 itself says removable=0; only its "slaves" link reaches the USB partition, so a mapper is
  // judged by the devices under it.
  QTest::newRow("mapper over a USB partition")
      << disks + QStringList{"devices/virtual/block/dm-0/removable=0\n",
                             "devices/virtual/block/dm-0/slaves/sdb1->" + kUsbDisk + "/sdb1"}
      << QByteArray("ext4") << "/mnt/crypt" << true << "devices/virtual/block/dm-0" << VolumeKind::Removable;
  QTest::newRow("mapper over an internal partition")
      << disks + QStringList{"devices/virtual/block/dm-1/removable=0\n",
                             "devices/virtual/block/dm-1/slaves/sda2->" + kSataDisk + "/sda2"}
      << QByteArray("ext4") << "/home" << true << "devices/virtual/block/dm-1" << VolumeKind::Fixed;
  // A block device whose sysfs folder is unknown falls back to Fixed.
  QTest::newRow("block device with unknown sysfs folder")
      << disks << QByteArray("ext4") << "/data" << true << QString() << VolumeKind::Fixed;
  // The mount root under /media outweighs the device: the same loop0 that is Fixed at /srv/image
  // counts as Removable here.
  QTest::newRow("loop device under /media") << disks << QByteArray("ext4") << "/media/MY IPOD" << true
                                            << "devices/virtual/block/loop0" << VolumeKind::Removable;
  // No block device and no sysfs folder, so only the mount root under /media/user can make this
  // Removable.
  QTest::newRow("FUSE mount under /media/user")
      << disks << QByteArray("fuseblk") << "/media/user/DRIVE" << false << QString() << VolumeKind::Removable;
  QTest::newRow("under /run/media") << disks << QByteArray("vfat") << "/run/media/user/IPOD" << false << QString()
                                    << VolumeKind::Removable;
  // "/mediathek" shares the first six characters with "/media" but is not below it, so the root
  // must match whole path components.
  QTest::newRow("a folder whose name only begins like /media")
      << disks << QByteArray("ext4") << "/mediathek" << true << kSataDisk + "/sda2" << VolumeKind::Fixed;
  // The folder /media itself is not a volume below it, so it is Other and not Removable.
  QTest::newRow("/media itself") << disks << QByteArray("nfs") << "/media" << false << QString() << VolumeKind::Other;
  QTest::newRow("tmpfs") << disks << QByteArray("tmpfs") << "/run/user/1000" << false << QString() << VolumeKind::Ram;
  QTest::newRow("ramfs") << disks << QByteArray("ramfs") << "/mnt/ram" << false << QString() << VolumeKind::Ram;
  // The tmpfs and ramfs check wins over the /media rule.
  QTest::newRow("tmpfs under /media is still memory")
      << disks << QByteArray("tmpfs") << "/media/ram" << false << QString() << VolumeKind::Ram;
  QTest::newRow("network share") << disks << QByteArray("nfs4") << "/net/music" << false << QString()
                                 << VolumeKind::Other;
  QTest::newRow("overlay root") << disks << QByteArray("overlay") << "/" << false << QString() << VolumeKind::Other;
}

void TestLinuxVolumeLister::classify() {
  QFETCH(QStringList, tree);
  QFETCH(QByteArray, fileSystemType);
  QFETCH(QString, mountRoot);
  QFETCH(bool, blockDevice);
  QFETCH(QString, sysfsDevice);
  QFETCH(VolumeKind, expected);

  QTemporaryDir sysfs;
  QVERIFY(sysfs.isValid());
  QVERIFY(buildTree(sysfs.path(), tree));
  // An empty column stays empty, meaning no device folder; any other value is made absolute under
  // this row's temporary tree.
  const QString device = sysfsDevice.isEmpty() ? QString() : sysfs.filePath(sysfsDevice);
  QCOMPARE(LinuxVolumeLister::classify({fileSystemType, mountRoot, blockDevice, device}), expected);
}

void TestLinuxVolumeLister::listsTheMachinesMounts() {
  const LinuxVolumeLister lister;
  const QList<Volume> volumes = lister.volumes();
  QVERIFY(!volumes.isEmpty());
  QSet<QString> roots;
  for (const Volume& volume : volumes) {
    QVERIFY2(QDir::isAbsolutePath(volume.mountRoot), qPrintable(volume.mountRoot));
    // No mount root may be listed twice.
    QVERIFY2(!roots.contains(volume.mountRoot), qPrintable(volume.mountRoot));
    roots.insert(volume.mountRoot);
    const QByteArray type = QStorageInfo(volume.mountRoot).fileSystemType();
    // Each volume must be Ram exactly when Qt reports tmpfs or ramfs for its root.
    QCOMPARE(volume.kind == VolumeKind::Ram, type == "tmpfs" || type == "ramfs");
    (void)lister.volumeLabel(volume.mountRoot);
  }
  // The file system mounted at "/" must always appear among the listed roots.
  QVERIFY(roots.contains(QStorageInfo::root().rootPath()));
}

void TestLinuxVolumeLister::labelOfAFolderThatIsNoMountRootIsEmpty() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  // Precondition: the temporary folder lies inside some mount and is not itself a mount root, or
  // an empty label would prove nothing.
  QVERIFY(QStorageInfo(dir.path()).rootPath() != dir.path());
  QCOMPARE(LinuxVolumeLister().volumeLabel(dir.path()), QString());
  // A path that does not exist also yields an empty label.
  QCOMPARE(LinuxVolumeLister().volumeLabel(dir.filePath(QStringLiteral("missing"))), QString());
}

void TestLinuxVolumeLister::tmpfsMountIsRam() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  // Symlinks in the temporary path are resolved, because the lister's roots are compared exactly
  // and the mounted root must be the resolved folder.
  const QString root = QFileInfo(dir.path()).canonicalFilePath();
  if (!run(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=1m", "tmpfs", root}))
    QSKIP("mounting a tmpfs needs root");
  // Declared after the QTemporaryDir, so the guard is destroyed first and the tmpfs is unmounted
  // before the folder is removed.
  const auto unmount = qScopeGuard([&] { run(QStringLiteral("umount"), {root}); });

  const QList<Volume> volumes = LinuxVolumeLister().volumes();
  const Volume* volume = findVolume(volumes, root);
  QVERIFY2(volume, qPrintable(root));
  QCOMPARE(volume->kind, VolumeKind::Ram);
}

void TestLinuxVolumeLister::labelledLoopVolumeIsRemovableAndFound() {
  // SONGLIFT_SOURCE_DIR comes from the build as a string literal that joins the rest of the path.
  const QString script = QStringLiteral(SONGLIFT_SOURCE_DIR "/../shared/scripts/mount-test-volume.sh");
  if (!QFileInfo::exists(script)) QSKIP("the test-volume script is not beside the checkout");
  // A blank in the label also puts one in the mount root, which the mount table spells as \040.
  const QString label = QStringLiteral("SL TEST %1").arg(::getpid());
  QTemporaryDir content;
  QVERIFY(content.isValid());
  // The content folder holds an iPod_Control/Music tree and is handed to the script as the
  // volume's content.
  QVERIFY(QDir(content.path()).mkpath(QStringLiteral("iPod_Control/Music")));

  QString mountRoot;
  // The script's trimmed stdout is taken as the mount root the volume got; a failing run skips the
  // test.
  if (!run(QStringLiteral("bash"), {script, content.path(), label, "16"}, &mountRoot))
    QSKIP("no loop mounts here (needs root and loop devices)");
  const auto unmount = qScopeGuard([&] { run(QStringLiteral("bash"), {script, "--umount", label}); });

  const LinuxVolumeLister lister;
  const QList<Volume> volumes = lister.volumes();
  // The mount root contains blanks, so it is only found if the lister decodes the mount table's
  // \040 escapes.
  const Volume* volume = findVolume(volumes, mountRoot);
  QVERIFY2(volume, qPrintable(mountRoot));
  QCOMPARE(volume->kind, VolumeKind::Removable);
  QCOMPARE(lister.volumeLabel(mountRoot), label);

  Catalogue catalogue;
  catalogue.load(QStringLiteral("ENG"), QStringLiteral("4.2"));
  QTemporaryDir programFolder;
  QVERIFY(programFolder.isValid());
  // findiPods() gets the same lister, so the loop volume should appear among its entries.
  const QList<iPodListEntry> found = findiPods(lister, catalogue, programFolder.path());
  bool listed = false;
  for (const iPodListEntry& entry : found)
    if (entry.mountRoot == mountRoot) {
      listed = true;
      // The caption is the mount root, a colon and a blank, then the volume label.
      QCOMPARE(entry.caption, mountRoot + QStringLiteral(": ") + label);
    }
  QVERIFY2(listed, qPrintable(mountRoot));
}

QTEST_GUILESS_MAIN(TestLinuxVolumeLister)
#include "tst_linuxvolumelister.moc"
