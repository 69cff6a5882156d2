/*
 * Tests Settings against a real settings file in a fresh temporary folder for each test, built by
 * Fixture with a Log beside it and a ScriptedPrompter that records every message box. Helpers
 * spell out the expected bytes without the program's encoder: numbers writes text as comma-ended
 * UTF-16 code units, and fullFile lays out every key in full-write order with CRLF line ends.
 * initTestCase must run before any test, because it pins HOME so that defaultDestDir, which
 * fullFile also uses, is predictable. Each test checks the values in effect, the exact bytes left
 * on disk, and the prompts and log lines produced.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "core/catalogue.h"
#include "core/filenameschemes.h"
#include "core/log.h"
#include "core/settings.h"
#include "support/scriptedprompter.h"

namespace {
// Passed to both Catalogue and Settings. A file whose INIVersion equals this exactly is left as it
// is on load, and any other value, even "4.2a", makes the load rewrite the file.
const QString kVersion = QStringLiteral("4.2");

QByteArray readAll(const QString& path) {
  QFile f(path);
  // A marker that no expected file content equals, so an unreadable file fails a comparison
  // instead of matching an empty expectation.
  if (!f.open(QIODevice::ReadOnly)) return QByteArray("<unreadable>");
  return f.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(f.write(bytes), bytes.size());
}

// The stored form of a text, spelled out independently of the program's encoder.
QByteArray numbers(const QString& text) {
  QByteArray out;
  // Each UTF-16 code unit is written as its decimal value followed by a comma, e.g. "Ab" gives
  // "65,98,". A character outside the BMP becomes two numbers, as in the surrogate pair row.
  for (QChar c : text) out += QByteArray::number(c.unicode()) + ',';
  return out;
}

// A settings file as a full write lays it out: every key in order, the given keys changed.
QByteArray fullFile(const QList<std::pair<QByteArray, QByteArray>>& changes, const QByteArray& version = "4.2") {
  // Default values in the order a full write emits them. DestDir depends on defaultDestDir, so
  // this must only be called after initTestCase has pinned HOME.
  QList<std::pair<QByteArray, QByteArray>> keys = {
      {"SearchSongname", "1"},
      {"SearchArtist", "1"},
      {"SearchAlbum", "1"},
      {"SearchComposer", "1"},
      {"SearchComment", "1"},
      {"SearchGenre", "1"},
      {"ImportRating", "1"},
      {"ImportPlayCount", "1"},
      {"ImportLastPlayed", "1"},
      {"WriteUserDataToFiles", "1"},
      {"ShowHintSonglistPopupmenu", "1"},
      {"DestDir", numbers(defaultDestDir())},
      {"PlaylistPrefix", ""},
      {"UseFilenameSchemeDefault", "1"},
      {"UseiTunesImportDefault", "1"},
      {"FilenameSchemeFoldersType", "0"},
      {"FilenameSchemeFilenamesType", "0"},
      {"FilenameSchemeFoldersFormat", "37,65,92,37,85,"},
      {"FilenameSchemeFilenamesFormat", "37,84,32,37,83,"},
      {"WritePlaylistsAsM3U8", "0"},
      {"OnlineUpdateAddress", numbers(QStringLiteral("https://songlift.example.org"))},
      {"INIVersion", version},
  };
  // Changes overwrite matching keys in place and keep the order. A change naming a key not in the
  // list is dropped, so this helper cannot add keys.
  for (const auto& [key, value] : changes) {
    auto it = std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return k.first == key; });
    if (it != keys.end()) it->second = value;
  }
  QByteArray out("[Config]\r\n");
  for (const auto& [key, value] : keys) out += key + '=' + value + "\r\n";
  return out;
}

// The user-visible form of one value, for the table-driven reading cases.
QString valueOf(const SettingsValues& v, const QString& key) {
  // Booleans map to "true"/"false", integers to decimal and texts stay as they are. Any other key
  // yields a marker, so a mistyped row fails rather than passing.
  if (key == QLatin1String("SearchArtist")) return v.SearchArtist ? QStringLiteral("true") : QStringLiteral("false");
  if (key == QLatin1String("WritePlaylistsAsM3U8"))
    return v.WritePlaylistsAsM3U8 ? QStringLiteral("true") : QStringLiteral("false");
  if (key == QLatin1String("FilenameSchemeFoldersType")) return QString::number(v.FilenameSchemeFoldersType);
  if (key == QLatin1String("FilenameSchemeFilenamesType")) return QString::number(v.FilenameSchemeFilenamesType);
  if (key == QLatin1String("PlaylistPrefix")) return v.PlaylistPrefix;
  if (key == QLatin1String("DestDir")) return v.DestDir;
  if (key == QLatin1String("OnlineUpdateAddress")) return v.OnlineUpdateAddress;
  return QStringLiteral("<key not covered>");
}

// A settings file in a fresh folder, with the log beside it and a prompter that records every box.
struct Fixture {
  // Members are built in declaration order, not initializer order: dir, catalogue, prompter, path,
  // log, then settings. So path and the log file are derived from a folder that already exists,
  // and Settings receives objects that are already built.
  explicit Fixture(const QString& settingsName = QStringLiteral("songlift4.ini"))
      : path(dir.filePath(settingsName)),
        log(catalogue, dir.filePath(QStringLiteral("songlift4.log"))),
        settings(catalogue, log, prompter, path, kVersion) {
    // Loaded in the body, after Settings is built but before any test calls it, so the message
    // texts compared below are the English ones.
    catalogue.load(QStringLiteral("ENG"), kVersion);
  }

  QTemporaryDir dir;
  Catalogue catalogue;
  ScriptedPrompter prompter;
  QString path;
  Log log;
  Settings settings;
};
}  // namespace

class TestSettings : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();

  void missingFileGetsCompleteFileOfDefaults();
  void versionDecidesRewrite_data();
  void versionDecidesRewrite();
  void readsValues_data();
  void readsValues();
  void damagedTextStopsReading_data();
  void damagedTextStopsReading();
  void fileFarTooLargeIsRefused_data();
  void fileFarTooLargeIsRefused();
  void emptyFormatIsRepairedOnFullWrite_data();
  void emptyFormatIsRepairedOnFullWrite();
  void failedFullWriteIsReported();
  void immediateWriteChangesOnlyItsKey_data();
  void immediateWriteChangesOnlyItsKey();
  void failedImmediateWriteIsLoggedOnce();
  void keyWriteFailureIsLoggedAgainAfterASuccess_data();
  void keyWriteFailureIsLoggedAgainAfterASuccess();
  void resetRestoresDefaults();
  void resetWhenTheFileCannotBeDeleted();
  void presetTables();

 private:
  // A member, so the folder that HOME points into lives for the whole test run.
  QTemporaryDir home_;
};

void TestSettings::initTestCase() {
  // The default target folder is the user's music folder; pin it to a known place.
  QVERIFY(home_.isValid());
  // Set before any Fixture is built, so every default folder derives from the temporary home.
  qputenv("HOME", QFile::encodeName(home_.path()));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.filePath(QStringLiteral(".config"))));
  // For example, HOME=/tmp/abc must give "/tmp/abc/Music/", with the trailing slash.
  QCOMPARE(defaultDestDir(), home_.path() + QStringLiteral("/Music/"));
}

// With no file, the load writes a complete file of defaults without any prompt or log line.
void TestSettings::missingFileGetsCompleteFileOfDefaults() {
  Fixture f;
  f.settings.LoadSettings();
  QCOMPARE(readAll(f.path), fullFile({}));
  QCOMPARE(f.settings.values().INIVersion, kVersion);
  QCOMPARE(f.settings.values().FilenameSchemeFoldersFormat, QStringLiteral("%A\\%U"));
  QCOMPARE(f.settings.values().FilenameSchemeFilenamesFormat, QStringLiteral("%T %S"));
  QVERIFY(f.prompter.shown().isEmpty());
  QVERIFY(f.log.lines().isEmpty());
}

void TestSettings::versionDecidesRewrite_data() {
  QTest::addColumn<QByteArray>("versionLine");
  QTest::addColumn<bool>("rewritten");
  // The version is compared as a whole string: "4.2a" counts as another version, as does a missing
  // line.
  QTest::newRow("same version") << QByteArray("INIVersion=4.2\r\n") << false;
  QTest::newRow("other version") << QByteArray("INIVersion=4.1\r\n") << true;
  QTest::newRow("no version") << QByteArray() << true;
  QTest::newRow("version with a suffix") << QByteArray("INIVersion=4.2a\r\n") << true;
}

// The file uses LF line ends, its own key order and an unknown OldKey. Its values are read in
// every case. A rewrite lays out the full CRLF form with those values and drops OldKey, while the
// same version keeps the bytes exactly.
void TestSettings::versionDecidesRewrite() {
  QFETCH(QByteArray, versionLine);
  QFETCH(bool, rewritten);
  Fixture f;
  // A file as another program version may have left it: keys in its own order, LF line ends, a key
  // this version does not know.
  const QByteArray before = "[Config]\nFilenameSchemeFoldersType=2\nSearchArtist=0\nOldKey=7\nDestDir=" +
                            numbers(QStringLiteral("/srv/Musik/")) + "\n" + versionLine;
  writeAll(f.path, before);
  f.settings.LoadSettings();

  QCOMPARE(f.settings.values().SearchArtist, false);
  QCOMPARE(f.settings.values().FilenameSchemeFoldersType, 2);
  QCOMPARE(f.settings.values().DestDir, QStringLiteral("/srv/Musik/"));
  if (rewritten) {
    QCOMPARE(readAll(f.path), fullFile({{"SearchArtist", "0"},
                                        {"FilenameSchemeFoldersType", "2"},
                                        {"DestDir", numbers(QStringLiteral("/srv/Musik/"))}}));
    // After a rewrite the version in effect is the current one, whatever the file held.
    QCOMPARE(f.settings.values().INIVersion, kVersion);
  } else {
    QCOMPARE(readAll(f.path), before);
  }
  QVERIFY(f.prompter.shown().isEmpty());
}

// Each row is one key line in a current-version file, the key to look at, and its expected
// user-visible value.
void TestSettings::readsValues_data() {
  QTest::addColumn<QByteArray>("line");
  QTest::addColumn<QString>("key");
  QTest::addColumn<QString>("expected");

  // Integers must lie within the preset list. There are six folder presets (presetTables), so 5 is
  // the last valid index, and 6, 9 and -1 fall back to 0 instead of being clamped.
  QTest::newRow("folder index in range") << QByteArray("FilenameSchemeFoldersType=5") << "FilenameSchemeFoldersType"
                                         << "5";
  QTest::newRow("folder index 9") << QByteArray("FilenameSchemeFoldersType=9") << "FilenameSchemeFoldersType"
                                  << "0";
  QTest::newRow("folder index 6") << QByteArray("FilenameSchemeFoldersType=6") << "FilenameSchemeFoldersType"
                                  << "0";
  QTest::newRow("negative index") << QByteArray("FilenameSchemeFoldersType=-1") << "FilenameSchemeFoldersType"
                                  << "0";
  // The file-name list has eight presets, so 7 is kept and 8 falls back to 0.
  QTest::newRow("file-name index 7") << QByteArray("FilenameSchemeFilenamesType=7") << "FilenameSchemeFilenamesType"
                                     << "7";
  QTest::newRow("file-name index 8") << QByteArray("FilenameSchemeFilenamesType=8") << "FilenameSchemeFilenamesType"
                                     << "0";
  // Hex is accepted with either 0x or 0X as a prefix.
  QTest::newRow("hex 0x1") << QByteArray("FilenameSchemeFoldersType=0x1") << "FilenameSchemeFoldersType"
                           << "1";
  QTest::newRow("hex 0X3") << QByteArray("FilenameSchemeFoldersType=0X3") << "FilenameSchemeFoldersType"
                           << "3";
  // An integer that cannot be read becomes 0, whereas an unreadable boolean keeps its default (see
  // the boolean rows).
  QTest::newRow("integer not a number") << QByteArray("FilenameSchemeFoldersType=two") << "FilenameSchemeFoldersType"
                                        << "0";
  // Blanks around both the key and the value are ignored, and key names match regardless of case.
  QTest::newRow("blanks around key and value")
      << QByteArray("  FilenameSchemeFoldersType = 2 ") << "FilenameSchemeFoldersType"
      << "2";
  QTest::newRow("key in other case") << QByteArray("filenameschemefolderstype=3") << "FilenameSchemeFoldersType"
                                     << "3";

  QTest::newRow("boolean 0") << QByteArray("SearchArtist=0") << "SearchArtist"
                             << "false";
  // Any nonzero number counts as true. A non-number or an empty value leaves the default true in
  // place.
  QTest::newRow("boolean 2 is true") << QByteArray("SearchArtist=2") << "SearchArtist"
                                     << "true";
  QTest::newRow("boolean hex zero") << QByteArray("SearchArtist=0x0") << "SearchArtist"
                                    << "false";
  QTest::newRow("boolean not a number keeps default") << QByteArray("SearchArtist=no") << "SearchArtist"
                                                      << "true";
  QTest::newRow("boolean empty keeps default") << QByteArray("SearchArtist=") << "SearchArtist"
                                               << "true";
  QTest::newRow("playlist files on") << QByteArray("WritePlaylistsAsM3U8=1") << "WritePlaylistsAsM3U8"
                                     << "true";

  // Text is stored as comma-ended code units. A value that does not end in a comma reads as empty,
  // and empty pieces between commas are skipped.
  QTest::newRow("text") << QByteArray("PlaylistPrefix=77,121,32,105,80,111,100,") << "PlaylistPrefix"
                        << "My iPod";
  QTest::newRow("text without final comma") << QByteArray("PlaylistPrefix=65,66") << "PlaylistPrefix"
                                            << "";
  QTest::newRow("empty pieces skipped") << QByteArray("PlaylistPrefix=65,,66,") << "PlaylistPrefix"
                                        << "AB";
  // The two code units of a surrogate pair join into one character.
  QTest::newRow("surrogate pair") << QByteArray("PlaylistPrefix=55357,56832,") << "PlaylistPrefix"
                                  << QString::fromUtf8("\xF0\x9F\x98\x80");
  // An empty stored text replaces the default with an empty string rather than keeping the
  // default.
  QTest::newRow("empty text replaces default") << QByteArray("DestDir=") << "DestDir"
                                               << "";
  QTest::newRow("update address") << "OnlineUpdateAddress=" + numbers(QStringLiteral("http://127.0.0.1:8080"))
                                  << "OnlineUpdateAddress"
                                  << "http://127.0.0.1:8080";

  // Values are read back with at most 2047 characters.
  const QByteArray a681 = QByteArray("65,").repeated(681);  // 2043 characters
  // The prefix plus "100," is 2043 + 4 = 2047 characters, which just fits, giving 681 'A's and a
  // 'd' (100).
  QTest::newRow("text of 2047 characters") << "PlaylistPrefix=" + a681 + "100,"
                                           << "PlaylistPrefix" << QString(681, u'A') + u'd';
  // With "1000," the value is 2048 characters. The read stops at 2047 and leaves an unterminated
  // piece, so the value reads as empty.
  QTest::newRow("text of 2048 characters is cut") << "PlaylistPrefix=" + a681 + "1000,"
                                                  << "PlaylistPrefix"
                                                  << "";
  // Here 682 × "10," = 2046 characters plus "," gives 2047, so the cut falls right after a comma.
  // The value still reads as empty: an overlong value is discarded even when the cut part looks
  // well formed.
  QTest::newRow("text cut right after a comma") << "PlaylistPrefix=" + QByteArray("10,").repeated(682) + ",65,"
                                                << "PlaylistPrefix"
                                                << "";
}

// A current-version file is not rewritten by a successful read, so the bytes on disk must stay
// exactly as written.
void TestSettings::readsValues() {
  QFETCH(QByteArray, line);
  QFETCH(QString, key);
  QFETCH(QString, expected);
  Fixture f;
  const QByteArray before = "[Config]\r\n" + line + "\r\nINIVersion=4.2\r\n";
  writeAll(f.path, before);
  f.settings.LoadSettings();
  QCOMPARE(valueOf(f.settings.values(), key), expected);
  QVERIFY(f.prompter.shown().isEmpty());
  QCOMPARE(readAll(f.path), before);
}

// A letter, an inner blank, a minus sign or a number above 65535 each count as damaged text. The
// last row checks that an older file is still rewritten after such damage.
void TestSettings::damagedTextStopsReading_data() {
  QTest::addColumn<QByteArray>("prefixValue");
  QTest::addColumn<QByteArray>("version");
  QTest::newRow("letter") << QByteArray("65,x,") << QByteArray("4.2");
  QTest::newRow("blank inside") << QByteArray("65, 66,") << QByteArray("4.2");
  QTest::newRow("negative number") << QByteArray("-65,") << QByteArray("4.2");
  QTest::newRow("beyond one code unit") << QByteArray("65536,") << QByteArray("4.2");
  QTest::newRow("older file is still rewritten") << QByteArray("65,x,") << QByteArray("4.0");
}

// A damaged PlaylistPrefix ends the read at that key. Keys read earlier keep the file's values,
// while later ones, DestDir and the folder format, stay at their defaults even though the file
// holds them.
void TestSettings::damagedTextStopsReading() {
  QFETCH(QByteArray, prefixValue);
  QFETCH(QByteArray, version);
  Fixture f;
  // PlaylistPrefix is read after the search keys and the preset indexes, before DestDir and the
  // formats.
  const QByteArray before =
      "[Config]\r\nDestDir=65,\r\nSearchArtist=0\r\nFilenameSchemeFoldersType=3\r\n"
      "FilenameSchemeFoldersFormat=65,\r\nPlaylistPrefix=" +
      prefixValue + "\r\nINIVersion=" + version + "\r\n";
  writeAll(f.path, before);
  f.settings.LoadSettings();

  const SettingsValues& v = f.settings.values();
  QCOMPARE(v.SearchArtist, false);
  QCOMPARE(v.FilenameSchemeFoldersType, 3);
  QCOMPARE(v.PlaylistPrefix, QString());
  QCOMPARE(v.DestDir, defaultDestDir());
  QCOMPARE(v.FilenameSchemeFoldersFormat, QStringLiteral("%A\\%U"));

  const QString message = QStringLiteral("Error when reading settings from file:\r\n") + f.path;
  QCOMPARE(f.prompter.shown().size(), 1);
  QCOMPARE(f.prompter.shown()[0].text, message);
  QCOMPARE(f.prompter.shown()[0].caption, QStringLiteral("Error"));
  QCOMPARE(f.prompter.shown()[0].icon, MessageIcon::Error);
  // The log frames the error in blank lines and splits the text and the path onto separate lines,
  // where the box joins them with CRLF.
  QCOMPARE(f.log.lines(),
           QStringList({QString(), QStringLiteral("Error when reading settings from file:"), f.path, QString()}));

  // A current file stays as it was. An older one is rewritten from the values in effect, so the
  // file's DestDir and folder format are lost in favour of the defaults.
  if (version == "4.2")
    QCOMPARE(readAll(f.path), before);
  else
    QCOMPARE(readAll(f.path), fullFile({{"SearchArtist", "0"}, {"FilenameSchemeFoldersType", "3"}}));
}

// The limit is 1 MiB = 1048576 bytes. A file of exactly that size is read, and one byte more is
// refused.
void TestSettings::fileFarTooLargeIsRefused_data() {
  QTest::addColumn<qint64>("size");
  QTest::addColumn<bool>("refused");
  QTest::newRow("one byte over the limit") << qint64(1024 * 1024 + 1) << true;
  QTest::newRow("millions of keys") << qint64(8 * 1024 * 1024) << true;
  QTest::newRow("at the limit") << qint64(1024 * 1024) << false;
}

// A file of another version would be rewritten; one far too large to be a settings file is not even
// read: the defaults hold, the user is told, and the file stays as it is, also on later clicks.
void TestSettings::fileFarTooLargeIsRefused() {
  QFETCH(qint64, size);
  QFETCH(bool, refused);
  Fixture f;
  QByteArray bytes = "[Config]\r\nSearchArtist=0\r\nINIVersion=4.0\r\n";
  const QByteArray key = "Padding=1\r\n";
  while (bytes.size() + key.size() <= size) bytes += key;
  bytes += QByteArray(size - bytes.size(), ' ');
  QCOMPARE(bytes.size(), size);
  writeAll(f.path, bytes);
  f.settings.LoadSettings();

  // The file says SearchArtist=0, so false means the file was read, while a refused file leaves
  // the default true. Comparing with `refused` covers both cases.
  QCOMPARE(f.settings.values().SearchArtist, refused);
  if (!refused) {
    QVERIFY(f.prompter.shown().isEmpty());
    // The readable file has version 4.0, so loading it rewrites it.
    QVERIFY(readAll(f.path) != bytes);  // another version's file, rewritten
    return;
  }
  const QString message = QStringLiteral("Error when reading settings from file:\r\n") + f.path;
  QCOMPARE(f.prompter.shown().size(), 1);
  QCOMPARE(f.prompter.shown()[0].text, message);
  QCOMPARE(f.prompter.shown()[0].icon, MessageIcon::Error);
  QCOMPARE(f.settings.values().FilenameSchemeFoldersFormat, QStringLiteral("%A\\%U"));
  QVERIFY(readAll(f.path) == bytes);
  // A click writes its key as usual, but never over the refused file.
  QVERIFY(!f.settings.writeBool(SettingsKey::SearchGenre, false));
  QCOMPARE(f.settings.values().SearchGenre, false);
  QVERIFY(readAll(f.path) == bytes);
}

void TestSettings::emptyFormatIsRepairedOnFullWrite_data() {
  QTest::addColumn<int>("foldersType");
  QTest::addColumn<QString>("foldersFormat");
  QTest::addColumn<int>("filenamesType");
  QTest::addColumn<QString>("filenamesFormat");
  QTest::addColumn<int>("expectedFoldersType");
  QTest::addColumn<QString>("expectedFoldersFormat");
  QTest::addColumn<int>("expectedFilenamesType");
  QTest::addColumn<QString>("expectedFilenamesFormat");
  QTest::addColumn<bool>("told");

  // Index 5 is the last folder preset and 7 the last file-name preset. An empty format there
  // resets the index to 0 with preset 0's format and tells the user, only once even when both are
  // reset.
  QTest::newRow("custom folders empty") << 5 << "" << 1 << "%T - %S" << 0 << "%A\\%U" << 1 << "%T - %S" << true;
  QTest::newRow("custom file names empty") << 1 << "%U\\%A" << 7 << "" << 1 << "%U\\%A" << 0 << "%T %S" << true;
  QTest::newRow("both custom empty, told once") << 5 << "" << 7 << "" << 0 << "%A\\%U" << 0 << "%T %S" << true;
  // A preset index with an empty stored format takes the preset's own format silently. Index 4
  // keeps an empty format because that preset's format is empty (see presetTables).
  QTest::newRow("preset gets its own format") << 2 << "" << 6 << "" << 2 << "%G\\%A\\%U" << 6 << "%D %T %S" << false;
  QTest::newRow("no folders stays empty") << 4 << "" << 0 << "%T %S" << 4 << "" << 0 << "%T %S" << false;
  QTest::newRow("custom with a format stays") << 5 << "%Y" << 7 << "%S" << 5 << "%Y" << 7 << "%S" << false;
}

void TestSettings::emptyFormatIsRepairedOnFullWrite() {
  QFETCH(int, foldersType);
  QFETCH(QString, foldersFormat);
  QFETCH(int, filenamesType);
  QFETCH(QString, filenamesFormat);
  QFETCH(int, expectedFoldersType);
  QFETCH(QString, expectedFoldersFormat);
  QFETCH(int, expectedFilenamesType);
  QFETCH(QString, expectedFilenamesFormat);
  QFETCH(bool, told);
  Fixture f;
  // A file from an older version is rewritten at start-up; that full write repairs the formats.
  writeAll(f.path, "[Config]\r\nFilenameSchemeFoldersType=" + QByteArray::number(foldersType) +
                       "\r\nFilenameSchemeFoldersFormat=" + numbers(foldersFormat) +
                       "\r\nFilenameSchemeFilenamesType=" + QByteArray::number(filenamesType) +
                       "\r\nFilenameSchemeFilenamesFormat=" + numbers(filenamesFormat) + "\r\nINIVersion=4.0\r\n");
  f.settings.LoadSettings();

  const SettingsValues& v = f.settings.values();
  QCOMPARE(v.FilenameSchemeFoldersType, expectedFoldersType);
  QCOMPARE(v.FilenameSchemeFoldersFormat, expectedFoldersFormat);
  QCOMPARE(v.FilenameSchemeFilenamesType, expectedFilenamesType);
  QCOMPARE(v.FilenameSchemeFilenamesFormat, expectedFilenamesFormat);
  // The rewritten file holds the repaired indexes and formats, so the repair persists.
  QCOMPARE(readAll(f.path), fullFile({{"FilenameSchemeFoldersType", QByteArray::number(expectedFoldersType)},
                                      {"FilenameSchemeFoldersFormat", numbers(expectedFoldersFormat)},
                                      {"FilenameSchemeFilenamesType", QByteArray::number(expectedFilenamesType)},
                                      {"FilenameSchemeFilenamesFormat", numbers(expectedFilenamesFormat)}}));
  if (told) {
    // One information box, and the same text framed in blank lines in the log.
    const QString text = QStringLiteral("Your settings file were updated, please verify the settings in Songlift.");
    QCOMPARE(f.prompter.shown().size(), 1);
    QCOMPARE(f.prompter.shown()[0].text, text);
    QCOMPARE(f.prompter.shown()[0].caption, QStringLiteral("Songlift"));
    QCOMPARE(f.prompter.shown()[0].icon, MessageIcon::Information);
    QCOMPARE(f.log.lines(), QStringList({QString(), text, QString()}));
  } else {
    QVERIFY(f.prompter.shown().isEmpty());
    QVERIFY(f.log.lines().isEmpty());
  }
}

void TestSettings::failedFullWriteIsReported() {
  // A settings folder that is a regular file cannot hold the settings file, whoever runs the test.
  Fixture f(QStringLiteral("blocker/songlift4.ini"));
  writeAll(f.dir.filePath(QStringLiteral("blocker")), "not a folder");
  // A custom index with an empty format would trigger the repair notice if the write succeeded.
  f.settings.values().FilenameSchemeFoldersType = 5;
  f.settings.values().FilenameSchemeFoldersFormat.clear();

  QVERIFY(!f.settings.SaveSettings());
  QVERIFY(!QFile::exists(f.path));
  // Only the error: the file was not updated, so the notice about an updated file does not follow.
  QCOMPARE(f.prompter.shown().size(), 1);
  QCOMPARE(f.prompter.shown()[0].text, QStringLiteral("Error when saving settings to file:\r\n") + f.path);
  QCOMPARE(f.prompter.shown()[0].caption, QStringLiteral("Error"));
  QCOMPARE(f.prompter.shown()[0].icon, MessageIcon::Error);
  QCOMPARE(f.log.lines(),
           QStringList({QString(), QStringLiteral("Error when saving settings to file:"), f.path, QString()}));

  // Start-up with no file takes the same path and keeps the defaults in effect.
  f.prompter.clear();
  f.settings.LoadSettings();
  QCOMPARE(f.prompter.shown().size(), 1);
  QCOMPARE(f.settings.values().FilenameSchemeFoldersType, 0);
}

void TestSettings::immediateWriteChangesOnlyItsKey_data() {
  QTest::addColumn<QByteArray>("before");
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("key");
  QTest::addColumn<QString>("value");
  QTest::addColumn<QByteArray>("after");

  // Mixes a comment line, an LF line end, an unknown key, a blank line, a second section holding a
  // same-named key and a last line without a line end.
  const QByteArray mixed = "; kept\r\n[Config]\nSearchArtist=1\r\nOldKey=x\r\n\r\n[Other]\r\nPlaylistPrefix=65,\r\nx=y";
  // Only the key's own line changes. The LF end of the section line and the [Other] section's
  // PlaylistPrefix are untouched.
  QTest::newRow("boolean changed in place")
      << mixed << "bool"
      << "SearchArtist"
      << "false"
      << QByteArray("; kept\r\n[Config]\nSearchArtist=0\r\nOldKey=x\r\n\r\n[Other]\r\nPlaylistPrefix=65,\r\nx=y");
  // A missing key goes after the last line of its section, before the blank line, and not into
  // [Other].
  QTest::newRow("text added at the end of its section")
      << mixed << "text"
      << "PlaylistPrefix"
      << "My"
      << QByteArray(
             "; kept\r\n[Config]\nSearchArtist=1\r\nOldKey=x\r\nPlaylistPrefix=77,121,\r\n\r\n[Other]\r\n"
             "PlaylistPrefix=65,\r\nx=y");
  QTest::newRow("empty text") << QByteArray("[Config]\r\nDestDir=65,\r\n") << "text"
                              << "DestDir"
                              << "" << QByteArray("[Config]\r\nDestDir=\r\n");
  // Section and key are found regardless of case. The section keeps its spelling, while the key
  // line is rewritten with the program's spelling.
  QTest::newRow("integer, key spelled otherwise in the file")
      << QByteArray("[config]\r\nfilenameschemefolderstype=1\r\n") << "int"
      << "FilenameSchemeFoldersType"
      << "3" << QByteArray("[config]\r\nFilenameSchemeFoldersType=3\r\n");
  // A CRLF is added to the unterminated last line before the new key is appended.
  QTest::newRow("last line without line end")
      << QByteArray("[Config]\r\nSearchGenre=1") << "bool"
      << "ShowHintSonglistPopupmenu"
      << "false" << QByteArray("[Config]\r\nSearchGenre=1\r\nShowHintSonglistPopupmenu=0\r\n");
  // A missing section is appended at the end with the key under it. With no file at all, the file
  // is created holding just that section and key.
  QTest::newRow("section missing") << QByteArray("[Other]\r\nx=y\r\n") << "bool"
                                   << "SearchGenre"
                                   << "false" << QByteArray("[Other]\r\nx=y\r\n[Config]\r\nSearchGenre=0\r\n");
  QTest::newRow("no file") << QByteArray() << "bool"
                           << "SearchGenre"
                           << "false" << QByteArray("[Config]\r\nSearchGenre=0\r\n");
}

void TestSettings::immediateWriteChangesOnlyItsKey() {
  QFETCH(QByteArray, before);
  QFETCH(QString, kind);
  QFETCH(QString, key);
  QFETCH(QString, value);
  QFETCH(QByteArray, after);
  Fixture f;
  if (!before.isEmpty()) writeAll(f.path, before);
  const QByteArray keyLatin1 = key.toLatin1();
  // The key is passed as a Latin-1 view, built from a byte array that stays alive for the calls
  // below.
  const QLatin1StringView k(keyLatin1);

  bool ok = false;
  // One branch runs per row. An unknown kind leaves ok false, so the row fails instead of passing
  // silently.
  if (kind == QLatin1String("bool")) ok = f.settings.writeBool(k, value == QLatin1String("true"));
  if (kind == QLatin1String("int")) ok = f.settings.writeInt(k, value.toInt());
  if (kind == QLatin1String("text")) ok = f.settings.writeText(k, value);
  QVERIFY(ok);
  QCOMPARE(readAll(f.path), after);

  // The value in effect follows the write.
  const SettingsValues& v = f.settings.values();
  if (key == QLatin1String("SearchArtist")) QCOMPARE(v.SearchArtist, false);
  if (key == QLatin1String("SearchGenre")) QCOMPARE(v.SearchGenre, false);
  if (key == QLatin1String("ShowHintSonglistPopupmenu")) QCOMPARE(v.ShowHintSonglistPopupmenu, false);
  if (key == QLatin1String("PlaylistPrefix")) QCOMPARE(v.PlaylistPrefix, value);
  if (key == QLatin1String("DestDir")) QCOMPARE(v.DestDir, value);
  if (key == QLatin1String("FilenameSchemeFoldersType")) QCOMPARE(v.FilenameSchemeFoldersType, value.toInt());
  QVERIFY(f.log.lines().isEmpty());
}

// Both writes fail against the blocker. The log gets one error block for the two, and immediate
// writes show no box.
void TestSettings::failedImmediateWriteIsLoggedOnce() {
  Fixture f(QStringLiteral("blocker/songlift4.ini"));
  writeAll(f.dir.filePath(QStringLiteral("blocker")), "not a folder");

  QVERIFY(!f.settings.writeBool(SettingsKey::SearchArtist, false));
  QVERIFY(!f.settings.writeText(SettingsKey::PlaylistPrefix, QStringLiteral("My iPod")));
  // The session goes on with what the user chose.
  QCOMPARE(f.settings.values().SearchArtist, false);
  QCOMPARE(f.settings.values().PlaylistPrefix, QStringLiteral("My iPod"));
  QCOMPARE(f.log.lines(),
           QStringList({QString(), QStringLiteral("Error when saving settings to file:"), f.path, QString()}));
  QVERIFY(f.prompter.shown().isEmpty());
}

void TestSettings::resetRestoresDefaults() {
  Fixture f;
  writeAll(f.path,
           "[Config]\r\nSearchComment=0\r\nUseiTunesImportDefault=0\r\nPlaylistPrefix=65,\r\n"
           "FilenameSchemeFilenamesType=3\r\nOldKey=1\r\nINIVersion=4.2\r\n");
  f.settings.LoadSettings();
  QCOMPARE(f.settings.values().SearchComment, false);
  QCOMPARE(f.settings.values().PlaylistPrefix, QStringLiteral("A"));

  f.settings.resetToDefaults();
  QCOMPARE(f.settings.values().SearchComment, true);
  QCOMPARE(f.settings.values().UseiTunesImportDefault, true);
  QCOMPARE(f.settings.values().PlaylistPrefix, QString());
  QCOMPARE(f.settings.values().FilenameSchemeFilenamesType, 0);
  QCOMPARE(readAll(f.path), fullFile({}));
  QVERIFY(f.prompter.shown().isEmpty());
}

void TestSettings::keyWriteFailureIsLoggedAgainAfterASuccess_data() {
  QTest::addColumn<bool>("reset");
  QTest::newRow("a key written in between") << false;
  QTest::newRow("all settings reset in between") << true;
}

// One failure is logged once however many clicks follow; once a write got through, the next failure
// is news again.
void TestSettings::keyWriteFailureIsLoggedAgainAfterASuccess() {
  QFETCH(bool, reset);
  Fixture f(QStringLiteral("blocker/songlift4.ini"));
  const QString blocker = f.dir.filePath(QStringLiteral("blocker"));
  writeAll(blocker, "not a folder");
  QVERIFY(!f.settings.writeBool(SettingsKey::SearchArtist, false));
  QVERIFY(!f.settings.writeBool(SettingsKey::SearchAlbum, false));

  // Replacing the blocker file with a real folder lets the write in between succeed.
  QVERIFY(QFile::remove(blocker));
  QVERIFY(QDir().mkpath(blocker));
  if (reset) {
    f.settings.resetToDefaults();
    QCOMPARE(readAll(f.path), fullFile({}));
  } else {
    QVERIFY(f.settings.writeBool(SettingsKey::SearchGenre, false));
  }

  // Putting the blocker file back makes the next writes fail again.
  QVERIFY(QDir(blocker).removeRecursively());
  writeAll(blocker, "not a folder");
  QVERIFY(!f.settings.writeBool(SettingsKey::SearchComment, false));
  QVERIFY(!f.settings.writeBool(SettingsKey::SearchComposer, false));
  const QStringList logged{QString(), QStringLiteral("Error when saving settings to file:"), f.path, QString()};
  // Four writes failed but there are exactly two blocks: one before the success and one after it.
  QCOMPARE(f.log.lines(), logged + logged);
  QVERIFY(f.prompter.shown().isEmpty());
}

namespace {
// Makes a file impossible to delete for as long as it lives: its folder read-only, or, for a user
// whom folder rights do not stop, the file immutable. undeletable() is false when neither works here.
class UndeletableFile {
 public:
  // First tries an owner read-only folder. If a probe file can still be created there, the folder
  // rights do not stop this user, so it unlocks the folder and tries the chattr immutable flag
  // instead.
  explicit UndeletableFile(const QString& path) : path_(path), folder_(QFileInfo(path).absolutePath()) {
    QFile::setPermissions(folder_, QFile::ReadOwner | QFile::ExeOwner);
    folderLocked_ = true;
    if (cannotDelete()) return;
    unlockFolder();
    immutable_ = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path_}) == 0;
  }
  // Undoes both locks so the temporary folder can be removed afterwards.
  ~UndeletableFile() {
    if (immutable_) QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path_});
    unlockFolder();
  }
  // One lock must be in place and the probe must confirm that it actually stops changes.
  bool undeletable() const { return (folderLocked_ || immutable_) && cannotDelete(); }

 private:
  // Probed on a second file beside it, so the file under test stays as it is.
  bool cannotDelete() const {
    // With the flag set, the file itself is probed. Opening it for append writes nothing, so its
    // content stays the same.
    if (immutable_) return !QFile(path_).open(QIODevice::Append);
    QFile probe(folder_ + QStringLiteral("/probe"));
    // Removing an entry needs the same folder write right as creating one, so a failed create
    // means the file cannot be deleted.
    if (!probe.open(QIODevice::WriteOnly)) return true;
    probe.remove();
    return false;
  }
  void unlockFolder() {
    if (folderLocked_) QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    folderLocked_ = false;
  }
  QString path_;
  QString folder_;
  bool folderLocked_ = false;
  bool immutable_ = false;
};
}  // namespace

// The reset cannot delete the file, nor therefore replace it: the session goes on with the defaults
// the user asked for instead of reading the old values back, and the failed write is reported.
void TestSettings::resetWhenTheFileCannotBeDeleted() {
  // A subfolder, so that locking it leaves the temporary root writable for the fixture's log and
  // cleanup.
  Fixture f(QStringLiteral("folder/songlift4.ini"));
  QVERIFY(QDir().mkpath(f.dir.filePath(QStringLiteral("folder"))));
  const QByteArray old =
      "[Config]\r\nSearchComment=0\r\nPlaylistPrefix=65,\r\nFilenameSchemeFilenamesType=3\r\nINIVersion=4.2\r\n";
  writeAll(f.path, old);
  f.settings.LoadSettings();
  QCOMPARE(f.settings.values().PlaylistPrefix, QStringLiteral("A"));

  {
    // Scoped to the block, so the lock is lifted before the checks below and also when QSKIP
    // returns early.
    const UndeletableFile locked(f.path);
    if (!locked.undeletable()) QSKIP("no way to make a file undeletable here");
    f.settings.resetToDefaults();
  }
  // The defaults the user asked for are in effect even though the file keeps its old bytes, with
  // the version set to the current one. Unlike immediate writes, the reset shows an error box.
  QCOMPARE(f.settings.values().SearchComment, true);
  QCOMPARE(f.settings.values().PlaylistPrefix, QString());
  QCOMPARE(f.settings.values().FilenameSchemeFilenamesType, 0);
  QCOMPARE(f.settings.values().INIVersion, kVersion);
  QCOMPARE(readAll(f.path), old);
  QCOMPARE(f.prompter.shown().size(), 1);
  QCOMPARE(f.prompter.shown()[0].text, QStringLiteral("Error when saving settings to file:\r\n") + f.path);
  QCOMPARE(f.prompter.shown()[0].caption, QStringLiteral("Error"));
  QCOMPARE(f.log.lines(),
           QStringList({QString(), QStringLiteral("Error when saving settings to file:"), f.path, QString()}));
}

void TestSettings::presetTables() {
  Catalogue catalogue;
  catalogue.load(QStringLiteral("ENG"), kVersion);
  const QList<TFilenameSchemes> folders = FolderSchemes(catalogue);
  const QList<TFilenameSchemes> names = FilenameSchemes(catalogue);
  // Six folder and eight file-name presets, matching the index ranges accepted when reading. The
  // editable last entries are indexes 5 and 7, the ones repaired when their format is empty.
  QCOMPARE(folders.size(), 6);
  QCOMPARE(names.size(), 8);
  // Only the last preset of each list can be edited, and every preset has a caption to show.
  for (const auto* table : {&folders, &names}) {
    for (qsizetype i = 0; i < table->size(); ++i) {
      QVERIFY(!table->at(i).Caption.isEmpty());
      QCOMPARE(table->at(i).Editable, i == table->size() - 1);
    }
  }
  QCOMPARE(folders[0].Caption, QStringLiteral("Artist\\Album"));
  // The preset at index 4 has an empty format, which is why that index keeps an empty format when
  // read.
  QCOMPARE(folders[4].FormatString, QString());
  QCOMPARE(folders[5].Caption, QStringLiteral("Custom"));
  QCOMPARE(folders[5].FormatString, QStringLiteral("%A\\%U"));
  QCOMPARE(names[7].FormatString, QStringLiteral("%D %T %S"));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
