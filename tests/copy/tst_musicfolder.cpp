/*
 * Tests three lookups of the music folder: DecodeFileUrlPath turns the path part of a file URL
 * into a Windows path with backslashes or a POSIX path with a leading slash, ReadMusicFolderValue
 * reads the folder from the Music Folder line of a library file, and FindiTunesMusicFolder locates
 * that file below a My Music folder. Each test is data-driven, and most rows are checked in both
 * forms from the same input. The helpers build library files that are written into one temporary
 * folder shared by all rows.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "copy/musicfolder.h"

namespace {

// The head of a library file as iTunes writes it, with the folder line given.
QByteArray libraryFile(const QByteArray& folderLine, const QByteArray& eol = "\n") {
  // The folder line sits between the header and the Tracks dictionary, so a reader must skip the
  // lines before it and must not take the Location URL that follows it for the folder.
  const QList<QByteArray> lines = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
      "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">",
      "<plist version=\"1.0\">",
      "<dict>",
      "\t<key>Major Version</key><integer>1</integer>",
      "\t<key>Application Version</key><string>7.0.2</string>",
      folderLine,
      "\t<key>Library Persistent ID</key><string>3B1F7A0E4D1C2B6A</string>",
      "\t<key>Tracks</key>",
      "\t<dict>",
      "\t\t<key>Location</key><string>file://localhost/C:/Music/Artist/Song.mp3</string>",
      "\t</dict>",
      "</dict>",
      "</plist>",
  };
  QByteArray bytes;
  // Every line gets eol, the last one included, so a row can give a whole file with CR LF line
  // ends.
  for (const QByteArray& line : lines) bytes += line + eol;
  return bytes;
}

// Has no leading tab: rows that embed it in a file add the "\t" themselves, and "the line alone"
// uses it bare.
const QByteArray kExampleLine =
    "<key>Music Folder</key><string>file://localhost/C:/Documents%20and%20Settings/User/My%20Documents/My%20Music/"
    "iTunes/iTunes%20Music/</string>";

// Succeeds only if the file opens and every byte is written; opening WriteOnly empties any file
// already at the path, so rows can reuse one name.
bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace

class TestMusicFolder : public QObject {
  Q_OBJECT
 private slots:
  void decodesUrlPaths_data();
  void decodesUrlPaths();
  void readsTheFolderLine_data();
  void readsTheFolderLine();
  void findsTheFileBelowMyMusic_data();
  void findsTheFileBelowMyMusic();

 private:
  // A single temporary folder lives as long as the test object, so every row of every test shares
  // it, and each test rewrites or clears its files before use.
  QTemporaryDir dir_;
};

void TestMusicFolder::decodesUrlPaths_data() {
  QTest::addColumn<QByteArray>("urlPath");
  QTest::addColumn<QString>("windows");
  QTest::addColumn<QString>("posix");
  // On Windows the path gains no leading separator and slashes become backslashes; for POSIX a "/"
  // is put in front, so an empty path gives "" and "/" respectively.
  QTest::newRow("drive and blanks") << QByteArray("C:/Documents%20and%20Settings/User/My%20Music/")
                                    << QStringLiteral("C:\\Documents and Settings\\User\\My Music\\")
                                    << QStringLiteral("/C:/Documents and Settings/User/My Music/");
  QTest::newRow("home folder, trailing slash")
      << QByteArray("home/u/Music/") << QStringLiteral("home\\u\\Music\\") << QStringLiteral("/home/u/Music/");
  QTest::newRow("no trailing slash") << QByteArray("home/u/Music") << QStringLiteral("home\\u\\Music")
                                     << QStringLiteral("/home/u/Music");
  QTest::newRow("two-byte UTF-8 escape") << QByteArray("M/Caf%C3%A9/") << QStringLiteral("M\\Café\\")
                                         << QStringLiteral("/M/Café/");
  QTest::newRow("lower-case hex digits") << QByteArray("M/Caf%c3%a9") << QStringLiteral("M\\Café")
                                         << QStringLiteral("/M/Café");
  QTest::newRow("three- and four-byte escapes")
      << QByteArray("M/%E2%82%AC%F0%9F%8E%B5") << QStringLiteral("M\\€🎵") << QStringLiteral("/M/€🎵");
  QTest::newRow("UTF-8 bytes left unescaped")
      << QByteArray("M/Caf\xC3\xA9") << QStringLiteral("M\\Café") << QStringLiteral("/M/Café");
  // Bytes that are not UTF-8 (here Latin-1) keep one character per byte.
  QTest::newRow("Latin-1 bytes") << QByteArray("M/%E9t%E9") << QStringLiteral("M\\été") << QStringLiteral("/M/été");
  // A UTF-8 sequence that does not complete falls back to one character per byte: "a%C3" decodes
  // to "a" followed by U+00C3.
  QTest::newRow("sequence cut short at the end")
      << QByteArray("M/a%C3") << QStringLiteral("M\\aÃ") << QStringLiteral("/M/aÃ");
  QTest::newRow("lead byte without continuation")
      << QByteArray("M/%C3%28") << QStringLiteral("M\\Ã(") << QStringLiteral("/M/Ã(");
  // Overlong forms and encoded surrogates are rejected as UTF-8 too, so each of their bytes
  // becomes its own Latin-1 character.
  QTest::newRow("overlong form") << QByteArray("M/%C0%AF") << QStringLiteral("M\\\u00C0\u00AF")
                                 << QStringLiteral("/M/\u00C0\u00AF");
  QTest::newRow("encoded surrogate") << QByteArray("M/%ED%A0%80") << QStringLiteral("M\\\u00ED\u00A0\u0080")
                                     << QStringLiteral("/M/\u00ED\u00A0\u0080");
  // A decoded %2F acts as a separator, becoming a backslash on Windows just as a literal slash
  // would.
  QTest::newRow("escaped slash separates") << QByteArray("a%2Fb") << QStringLiteral("a\\b") << QStringLiteral("/a/b");
  QTest::newRow("%2 at the very end stops")
      << QByteArray("M/Music%2") << QStringLiteral("M\\Music") << QStringLiteral("/M/Music");
  QTest::newRow("% at the very end stops")
      << QByteArray("M/Music%") << QStringLiteral("M\\Music") << QStringLiteral("/M/Music");
  // A malformed escape ends decoding and drops everything after it: "My%ZZMusic/" gives "My",
  // losing the trailing separator too.
  QTest::newRow("%ZZ stops") << QByteArray("M/My%ZZMusic/") << QStringLiteral("M\\My") << QStringLiteral("/M/My");
  QTest::newRow("one hex digit stops") << QByteArray("M/My%2GMusic/") << QStringLiteral("M\\My")
                                       << QStringLiteral("/M/My");
  QTest::newRow("empty") << QByteArray() << QString() << QStringLiteral("/");
}

void TestMusicFolder::decodesUrlPaths() {
  QFETCH(QByteArray, urlPath);
  QFETCH(QString, windows);
  QFETCH(QString, posix);
  // The same bytes must decode correctly in both forms.
  QCOMPARE(DecodeFileUrlPath(urlPath, MusicFolderForm::Windows), windows);
  QCOMPARE(DecodeFileUrlPath(urlPath, MusicFolderForm::Posix), posix);
}

void TestMusicFolder::readsTheFolderLine_data() {
  QTest::addColumn<QByteArray>("content");
  QTest::addColumn<QString>("windows");
  QTest::addColumn<QString>("posix");
  const QString exampleWindows =
      QStringLiteral("C:\\Documents and Settings\\User\\My Documents\\My Music\\iTunes\\iTunes Music\\");
  const QString examplePosix =
      QStringLiteral("/C:/Documents and Settings/User/My Documents/My Music/iTunes/iTunes Music/");
  QTest::newRow("the line alone") << kExampleLine << exampleWindows << examplePosix;
  QTest::newRow("in a library file") << libraryFile("\t" + kExampleLine) << exampleWindows << examplePosix;
  QTest::newRow("CR LF line ends") << libraryFile("\t" + kExampleLine, "\r\n") << exampleWindows << examplePosix;
  // Blanks and tabs between the tags and inside the value are trimmed: " home/u/Music/ " reads as
  // "home/u/Music/".
  QTest::newRow("blanks around the value")
      << libraryFile("\t<key>Music Folder</key>  \t<string>file://localhost/ home/u/Music/ </string>  ")
      << QStringLiteral("home\\u\\Music\\") << QStringLiteral("/home/u/Music/");
  QTest::newRow("a POSIX folder with UTF-8")
      << libraryFile("\t<key>Music Folder</key><string>file://localhost/home/u/M%C3%BAsica/iTunes%20Media/</string>")
      << QStringLiteral("home\\u\\Música\\iTunes Media\\") << QStringLiteral("/home/u/Música/iTunes Media/");
  // The key in other letter case is not the key; reading goes on to the real one.
  QTest::newRow("upper-case key, then the key")
      << libraryFile("\t<KEY>Music Folder</KEY><string>file://localhost/wrong/</string>\n\t" + kExampleLine)
      << exampleWindows << examplePosix;
  // Only the key in exact letter case counts; a file without it yields an empty string in both
  // forms.
  QTest::newRow("upper-case key only") << libraryFile(
                                              "\t<KEY>Music Folder</KEY><string>file://localhost/wrong/</string>")
                                       << QString() << QString();
  // A file without the key names no folder, even when its last line holds a file URL.
  QTest::newRow("no such line") << libraryFile("") << QString() << QString();
  QTest::newRow("no such line, URL on the last line")
      << QByteArray("<dict>\n<key>Location</key><string>file://localhost/C:/Music/Song.mp3</string>") << QString()
      << QString();
  QTest::newRow("empty file") << QByteArray() << QString() << QString();
  // Without "file://localhost/" iTunes' file names no usable folder: the prefix stays. The local
  // library's file is also read with a URL without a host, as the players of Linux write them.
  QTest::newRow("file:/// URL") << libraryFile("\t<key>Music Folder</key><string>file:///C:/Music/</string>")
                                << QStringLiteral("<string>file:\\\\\\C:\\Music\\") << QStringLiteral("/C:/Music/");
  // %25 and %23 decode to "%" and "#" and are not decoded a second time, so "100%25%20%23" becomes
  // "100% #".
  QTest::newRow("file:/// URL of a POSIX folder")
      << libraryFile("\t<key>Music Folder</key><string>file:///home/u/M%C3%BAsica/100%25%20%23/</string>")
      << QStringLiteral("<string>file:\\\\\\home\\u\\Música\\100% #\\") << QStringLiteral("/home/u/Música/100% #/");
  // The value has to end on the line where it starts; one that runs past a line break yields
  // nothing.
  QTest::newRow("value continues on the next line")
      << libraryFile("\t<key>Music Folder</key><string>file://localhost/C:/Music/\n</string>") << QString()
      << QString();
  // A NUL would cut the name short where the system reads it.
  QTest::newRow("escaped NUL") << libraryFile(
                                      "\t<key>Music Folder</key><string>file://localhost/home/u/a%00b/</string>")
                               << QString() << QString();
}

void TestMusicFolder::readsTheFolderLine() {
  QFETCH(QByteArray, content);
  QFETCH(QString, windows);
  QFETCH(QString, posix);
  // Each row replaces library.xml in the shared folder, then reads it once in each form.
  const QString path = dir_.filePath(QStringLiteral("library.xml"));
  QVERIFY(writeFile(path, content));
  QCOMPARE(ReadMusicFolderValue(path, MusicFolderForm::Windows), windows);
  QCOMPARE(ReadMusicFolderValue(path, MusicFolderForm::Posix), posix);
}

void TestMusicFolder::findsTheFileBelowMyMusic_data() {
  QTest::addColumn<int>("form");
  QTest::addColumn<QString>("myMusic");
  QTest::addColumn<QString>("libraryPath");
  QTest::addColumn<QString>("expected");
  // Every row starts from the same Music root; the row gives the form, the My Music path passed
  // in, where the library file is written and the folder expected back.
  const QString root = dir_.filePath(QStringLiteral("Music"));
  // Windows reads iTunes' own file; elsewhere the local library's.
  const QString itunes = root + QStringLiteral("/iTunes/iTunes Music Library.xml");
  const QString local = root + QStringLiteral("/Songlift Library/Songlift Library.xml");
  const QString windowsFolder = QStringLiteral("home\\u\\Music\\Some Library\\Music\\");
  const QString posixFolder = QStringLiteral("/home/u/Music/Some Library/Music/");
  const int windows = int(MusicFolderForm::Windows);
  const int posix = int(MusicFolderForm::Posix);
  QTest::newRow("local library") << posix << root << local << posixFolder;
  QTest::newRow("iTunes on Windows") << windows << root << itunes << windowsFolder;
  // A trailing slash on the My Music path must find the same file.
  QTest::newRow("My Music with a trailing slash") << posix << root + QLatin1Char('/') << local << posixFolder;
  QTest::newRow("no My Music folder") << posix << QString() << local << QString();
  QTest::newRow("missing file") << posix << root << QString() << QString();
  // The form decides which file is read, so a file at the other form's place is not found.
  QTest::newRow("only iTunes' file, not on Windows") << posix << root << itunes << QString();
  QTest::newRow("only the local file, on Windows") << windows << root << local << QString();
  QTest::newRow("file in another folder")
      << posix << root << root + QStringLiteral("/Songlift Library.xml") << QString();
  // A path ending in "/" becomes a folder of that name, which must not be read as the library
  // file.
  QTest::newRow("a folder of that name") << posix << root << local + QStringLiteral("/") << QString();
}

void TestMusicFolder::findsTheFileBelowMyMusic() {
  QFETCH(int, form);
  QFETCH(QString, myMusic);
  QFETCH(QString, libraryPath);
  QFETCH(QString, expected);
  const QString root = dir_.filePath(QStringLiteral("Music"));
  // Clearing the root stops a file from an earlier row leaking into this one; both subfolders are
  // always made, so rows differ only in the file.
  QDir(root).removeRecursively();
  QVERIFY(QDir().mkpath(root + QStringLiteral("/iTunes")));
  QVERIFY(QDir().mkpath(root + QStringLiteral("/Songlift Library")));
  if (libraryPath.endsWith(QLatin1Char('/'))) {
    QVERIFY(QDir().mkpath(libraryPath));
  } else if (!libraryPath.isEmpty()) {
    // An empty libraryPath writes nothing, which covers the missing-file row.
    QVERIFY(writeFile(libraryPath, libraryFile("\t<key>Music Folder</key><string>file://localhost/home/u/Music/"
                                               "Some%20Library/Music/</string>")));
  }
  // The form is held as int in the data column and cast back to MusicFolderForm here.
  QCOMPARE(FindiTunesMusicFolder(myMusic, static_cast<MusicFolderForm>(form)), expected);
}

QTEST_GUILESS_MAIN(TestMusicFolder)
#include "tst_musicfolder.moc"
