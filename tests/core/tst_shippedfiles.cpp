/*
 * Builds small folder trees under a temporary prefix and checks which folder findShippedFolder
 * picks for an executable at prefix/bin, given a path to the data folder relative to that
 * executable's folder. It also checks that AppInfo::make takes every shipped-file path from that
 * choice. The touch helper creates each listed file and its parent folders. The data-driven test
 * then creates bin as well, so the executable's folder exists even in rows that list nothing
 * there. Every expected folder ends with a slash, the form the finder returns.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/appinfo.h"
#include "core/shippedfiles.h"

namespace {
// Creates an empty file at path, making any missing parent folders first. It returns false when
// the file cannot be opened for writing, so a QVERIFY around it stops the test rather than letting
// it check a tree that was never made.
bool touch(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  return file.open(QIODevice::WriteOnly);
}
}  // namespace

// The window finds its help and texts beside its executable in a build, and in the data folder of an
// install, which is apart from the executables.
class TestShippedFiles : public QObject {
  Q_OBJECT

 private slots:
  void findShippedFolder_data() {
    // Folders under a prefix; the executable is always prefix/bin/songlift.
    QTest::addColumn<QStringList>("files");
    // expected is a folder relative to the temporary prefix, with its trailing slash; the test
    // turns it into an absolute path before comparing.
    QTest::addColumn<QString>("expected");
    QTest::newRow("build: help beside the executable") << QStringList{"bin/songlift.html"} << "bin/";
    QTest::newRow("install: help in the data folder")
        << QStringList{"share/songlift/songlift.html"} << "share/songlift/";
    QTest::newRow("both: the executable's own folder wins")
        << QStringList{"bin/songlift.html", "share/songlift/songlift.html"} << "bin/";
    QTest::newRow("install without help: the data folder, so messages name it")
        << QStringList{"share/songlift/ReadMe.rtf"} << "share/songlift/";
    QTest::newRow("data folder exists, help beside the executable")
        << QStringList{"bin/songlift.html", "share/songlift/ReadMe.rtf"} << "bin/";
    // With no files at all the executable's folder is the fallback. In the row above, the data
    // folder merely existing was enough to win.
    QTest::newRow("nothing anywhere: the executable's folder") << QStringList{} << "bin/";
    // The first entry makes bin/songlift.html a folder holding x, so only a regular file with the
    // help name counts as help beside the executable.
    QTest::newRow("a folder named like the help file is no help file")
        << QStringList{"bin/songlift.html/x", "share/songlift/songlift.html"} << "share/songlift/";
    QTest::newRow("another program's help does not count")
        << QStringList{"bin/other.html", "share/songlift/songlift.html"} << "share/songlift/";
  }
  void findShippedFolder() {
    QFETCH(QStringList, files);
    QFETCH(QString, expected);
    QTemporaryDir prefix;
    for (const QString& file : files) QVERIFY(touch(prefix.filePath(file)));
    // bin is created after the listed files, so the executable's folder is on disk in every row,
    // including the one that lists nothing.
    QDir(prefix.path()).mkpath(QStringLiteral("bin"));
    // The second argument is resolved from the executable's folder: bin/../share/songlift lands on
    // the data folder under the same prefix.
    QCOMPARE(::findShippedFolder(prefix.filePath(QStringLiteral("bin/songlift")), QStringLiteral("../share/songlift")),
             prefix.filePath(expected));
  }

  // The help name follows the executable's file name, so songlift-test looks for
  // songlift-test.html. bin is never created here, and the data folder holding that file is still
  // chosen.
  void helpFileIsNamedAfterTheExecutable() {
    QTemporaryDir prefix;
    QVERIFY(touch(prefix.filePath(QStringLiteral("share/songlift/songlift-test.html"))));
    QCOMPARE(
        ::findShippedFolder(prefix.filePath(QStringLiteral("bin/songlift-test")), QStringLiteral("../share/songlift")),
        prefix.filePath(QStringLiteral("share/songlift/")));
    QCOMPARE(::helpFileName(QStringLiteral("/usr/bin/songlift")), QStringLiteral("songlift.html"));
  }

  // The path this build's install uses, from its bin folder to its data folder: an installed window
  // set up by AppInfo reads every shipped file from there, and keeps its program folder.
  void installedLayoutOfThisBuild() {
    QTemporaryDir prefix;
    const QString bin = prefix.filePath(QStringLiteral("bin"));
    // The relative path is joined to bin and cleaned so its .. steps resolve. The two checks that
    // follow require the raw path to be relative and the result to stay under the prefix.
    const QString data = QDir::cleanPath(QDir(bin).filePath(::installedShippedFolderFromProgram()));
    QVERIFY(!QDir::isAbsolutePath(::installedShippedFolderFromProgram()));
    QVERIFY2(data.startsWith(prefix.path() + QLatin1Char('/')), qPrintable(data));
    QVERIFY(QDir().mkpath(bin));
    // Only the help file is created; the ReadMe and licence paths are still expected in the data
    // folder although those files never exist.
    QVERIFY(touch(data + QStringLiteral("/songlift.html")));
    // Only the folder and file fields of the result are compared below.
    const AppInfo info = AppInfo::make(bin + QStringLiteral("/songlift"), prefix.filePath(QStringLiteral("config")),
                                       QStringLiteral("4.2.0.0"), {});
    QCOMPARE(info.programFolder, bin + QLatin1Char('/'));
    QCOMPARE(info.shippedFolder, data + QLatin1Char('/'));
    QCOMPARE(info.helpFile, data + QStringLiteral("/songlift.html"));
    QCOMPARE(info.readMeFile, data + QStringLiteral("/ReadMe.rtf"));
    QCOMPARE(info.licenceFile, data + QStringLiteral("/License.rtf"));
  }
};

QTEST_GUILESS_MAIN(TestShippedFiles)
#include "tst_shippedfiles.moc"
