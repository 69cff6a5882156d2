/*
 * Tests the checks that decide whether a folder can receive copied songs, and the model behind the
 * target-folder dialog. Table rows feed isUsableTargetFolder a path flavour, a folder and a file
 * system type, so both flavours are checked on any machine. Other tests ask the real temporary
 * folder for its file system type and free space. The choice test drives TargetFolderChoice
 * through show, enterOption and setChosenFolder. All rules objects share the one log created in
 * initTestCase.
 */
#include <QDir>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include "copy/targetfoldercheck.h"
#include "copy/targetfolderchoice.h"
#include "core/log.h"
#include "support/englishcatalogue.h"

// PathFlavour must be a registered metatype to serve as a QTest data column and be read back by
// QFETCH.
Q_DECLARE_METATYPE(PathFlavour)

using Option = TargetFolderChoice::Option;

class TestTargetFolder : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    // initTestCase runs before every test, so the log exists before any TargetPathRules takes
    // *log_ by reference.
    log_ = std::make_unique<Log>(englishCatalogue(), dir_.filePath(QStringLiteral("songlift4.log")));
  }

  void folderCheck_data() {
    QTest::addColumn<PathFlavour>("flavour");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QByteArray>("fileSystemType");
    QTest::addColumn<bool>("usable");
    const auto W = PathFlavour::Windows;
    const auto P = PathFlavour::Posix;
    QTest::newRow("drive root") << W << "D:\\" << QByteArray("ntfs") << true;
    QTest::newRow("drive root without separator") << W << "D:" << QByteArray("ntfs") << true;
    QTest::newRow("plain folder") << W << "C:\\Music\\" << QByteArray("ntfs") << true;
    // A lowercase drive letter is accepted, and an empty file system type alone does not make a
    // Windows folder unusable.
    QTest::newRow("other case of the letter") << W << "c:\\Music" << QByteArray() << true;
    QTest::newRow("unc share") << W << "\\\\server\\share\\Music\\" << QByteArray() << false;
    QTest::newRow("no drive letter") << W << "Music\\" << QByteArray() << false;
    QTest::newRow("empty") << W << "" << QByteArray() << false;
    QTest::newRow("question mark") << W << "C:\\Mu?sic\\" << QByteArray() << false;
    QTest::newRow("double quote") << W << "C:\\\"Music\"\\" << QByteArray() << false;
    QTest::newRow("trailing blank") << W << "C:\\Music \\" << QByteArray() << false;
    QTest::newRow("trailing dot") << W << "C:\\Music.\\" << QByteArray() << false;
    QTest::newRow("slash in a windows folder") << W << "C:\\Music/Rock\\" << QByteArray() << false;
    QTest::newRow("mount root") << P << "/media/usb/" << QByteArray("vfat") << true;
    QTest::newRow("file system root") << P << "/" << QByteArray("ext4") << true;
    QTest::newRow("home folder") << P << "/home/anna/Music" << QByteArray("ext4") << true;
    // Network file systems fail even for a well-formed absolute folder: nfs4 here, then cifs and
    // fuse.sshfs.
    QTest::newRow("nfs mount") << P << "/mnt/nas/Music/" << QByteArray("nfs4") << false;
    QTest::newRow("smb mount") << P << "/mnt/nas/Music/" << QByteArray("cifs") << false;
    QTest::newRow("sshfs mount") << P << "/mnt/remote/" << QByteArray("fuse.sshfs") << false;
    QTest::newRow("relative posix") << P << "Music/" << QByteArray("ext4") << false;
    QTest::newRow("colon in a posix folder") << P << "/home/anna/Mu:sic/" << QByteArray("ext4") << false;
    QTest::newRow("trailing dot in a posix folder") << P << "/home/anna/Music./" << QByteArray("ext4") << false;
    // Under the Posix flavour a backslash is an ordinary name character, so this folder passes
    // while a colon or trailing dot does not.
    QTest::newRow("backslash kept in a posix folder") << P << "/home/anna/A\\B/" << QByteArray("ext4") << true;
  }
  void folderCheck() {
    QFETCH(PathFlavour, flavour);
    QFETCH(QString, folder);
    QFETCH(QByteArray, fileSystemType);
    QFETCH(bool, usable);
    const TargetPathRules rules(englishCatalogue(), *log_, flavour);
    QCOMPARE(isUsableTargetFolder(rules, folder, fileSystemType), usable);
  }

  // The lookup of a real folder's volume, a folder that does not exist yet included.
  void folderCheckOnThisMachine() {
    const TargetPathRules rules(englishCatalogue(), *log_, PathFlavour::Posix);
    const QString missing = dir_.filePath(QStringLiteral("not/made/yet"));
    // A folder that does not exist yet is expected to report the file system of the existing
    // folder above it.
    QCOMPARE(fileSystemTypeOf(missing), QStorageInfo(dir_.path()).fileSystemType());
    QVERIFY(!fileSystemTypeOf(dir_.path()).isEmpty());
    // The expected result depends on the machine: usable unless the temporary folder lies on a
    // network file system.
    QCOMPARE(isUsableTargetFolder(rules, missing), !isNetworkFileSystemType(fileSystemTypeOf(dir_.path())));
    QVERIFY(fileSystemTypeOf(QString()).isEmpty());
  }

  void closingSeparator_data() {
    QTest::addColumn<PathFlavour>("flavour");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("closed");
    QTest::newRow("windows") << PathFlavour::Windows << "D:\\Music"
                             << "D:\\Music\\";
    // Only a missing separator is added; a closed root and an empty string come back unchanged.
    QTest::newRow("windows closed") << PathFlavour::Windows << "D:\\"
                                    << "D:\\";
    QTest::newRow("posix") << PathFlavour::Posix << "/home/anna"
                           << "/home/anna/";
    QTest::newRow("posix root") << PathFlavour::Posix << "/"
                                << "/";
    QTest::newRow("empty") << PathFlavour::Posix << ""
                           << "";
  }
  void closingSeparator() {
    QFETCH(PathFlavour, flavour);
    QFETCH(QString, folder);
    QFETCH(QString, closed);
    QCOMPARE(withClosingSeparator(folder, flavour), closed);
  }

  void room() {
    const qint64 free = QStorageInfo(dir_.path()).bytesAvailable();
    QVERIFY(free > 0);
    QVERIFY(hasRoomFor(dir_.path(), 0));
    QVERIFY(hasRoomFor(dir_.filePath(QStringLiteral("new/folder")), 1));
    // Asking for the free space plus 1 TiB (1 << 40 bytes) cannot fit, while 0 bytes, and 1 byte
    // in a folder not yet made, must.
    QVERIFY(!hasRoomFor(dir_.path(), free + (qint64(1) << 40)));
    // An empty path reports no room, even for zero bytes.
    QVERIFY(!hasRoomFor(QString(), 0));
  }

  // The dialog's rules: Copy is usable exactly when the checked option has a folder.
  void choice() {
    TargetFolderChoice choice;
    // With an empty iTunes folder, the initially checked iTunes option has no folder, so Copy
    // starts disabled.
    choice.show(QString(), QStringLiteral("/home/anna/Saved/"));
    QCOMPARE(choice.checked(), Option::iTunesFolder);
    QVERIFY(!choice.copyEnabled());
    choice.enterOption(Option::SavedFolder);
    QVERIFY(choice.copyEnabled());
    QCOMPARE(choice.targetFolder(), QStringLiteral("/home/anna/Saved/"));
    choice.enterOption(Option::ChooseFolder);
    QVERIFY(!choice.copyEnabled());
    QVERIFY(choice.targetFolder().isEmpty());

    choice.enterOption(Option::iTunesFolder);
    // Setting a chosen folder checks ChooseFolder even while another option is checked; an empty
    // folder keeps that check but disables Copy.
    choice.setChosenFolder(QStringLiteral("/tmp/picked"));
    QCOMPARE(choice.checked(), Option::ChooseFolder);
    QCOMPARE(choice.targetFolder(), QStringLiteral("/tmp/picked"));
    choice.setChosenFolder(QString());
    QCOMPARE(choice.checked(), Option::ChooseFolder);
    QVERIFY(!choice.copyEnabled());

    // Showing again forgets the picked folder and starts from the iTunes folder.
    choice.setChosenFolder(QStringLiteral("/tmp/picked"));
    // show resets both the checked option and the picked folder, and an empty saved folder now
    // leaves that option without Copy.
    choice.show(QStringLiteral("/home/anna/Music/iTunes/"), QString());
    QCOMPARE(choice.checked(), Option::iTunesFolder);
    QVERIFY(choice.copyEnabled());
    QVERIFY(choice.folder(Option::ChooseFolder).isEmpty());
    choice.enterOption(Option::SavedFolder);
    QVERIFY(!choice.copyEnabled());
  }

 private:
  // Declared before log_, so log_ is destroyed first and its log file is closed before the
  // temporary folder is removed.
  QTemporaryDir dir_;
  std::unique_ptr<Log> log_;
};

QTEST_GUILESS_MAIN(TestTargetFolder)
#include "tst_targetfolder.moc"
