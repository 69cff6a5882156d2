#pragma once
// The user's preferences: the values the program works with and the INI file that keeps them
// (section [Config], one key per value). The file is read once at start-up, written in full when it
// is missing or comes from another version of the program, and otherwise changed one key at a time
// as the user changes a control.

#include <QLatin1StringView>
#include <QString>

#include "core/filenameschemes.h"

class Catalogue;
class IniFile;
class Log;
class Prompter;

// The folder copies go to when the user has chosen none: the user's music folder, with a closing
// separator.
QString defaultDestDir();

// Where the online update looks for its control file: the maker's update server, over HTTPS.
QString defaultOnlineUpdateAddress();

// One member per key of the settings file, named after the key, holding its default until read.
struct SettingsValues {
  bool SearchSongname = true;
  bool SearchArtist = true;
  bool SearchAlbum = true;
  bool SearchComposer = true;
  bool SearchComment = true;
  bool SearchGenre = true;
  bool ImportRating = true;
  bool ImportPlayCount = true;
  bool ImportLastPlayed = true;
  // The imported ratings and play counts also go into the tags of the library's copies.
  bool WriteUserDataToFiles = true;
  bool ShowHintSonglistPopupmenu = true;
  QString DestDir = defaultDestDir();
  QString PlaylistPrefix;
  bool UseFilenameSchemeDefault = true;
  bool UseiTunesImportDefault = true;
  int FilenameSchemeFoldersType = 0;
  int FilenameSchemeFilenamesType = 0;
  QString FilenameSchemeFoldersFormat = FolderSchemeFormat(0);
  QString FilenameSchemeFilenamesFormat = FilenameSchemeFormat(0);
  // After a copy run, one M3U8 file per copied playlist in the target folder.
  bool WritePlaylistsAsM3U8 = false;
  // The scheme and host (and any leading path) the online update's control file is fetched under.
  QString OnlineUpdateAddress = defaultOnlineUpdateAddress();
  // The program version that wrote the file; the program's own version text unless a file said else.
  QString INIVersion;
};

// The key names, for the immediate writes.
namespace SettingsKey {
inline constexpr QLatin1StringView SearchSongname("SearchSongname");
inline constexpr QLatin1StringView SearchArtist("SearchArtist");
inline constexpr QLatin1StringView SearchAlbum("SearchAlbum");
inline constexpr QLatin1StringView SearchComposer("SearchComposer");
inline constexpr QLatin1StringView SearchComment("SearchComment");
inline constexpr QLatin1StringView SearchGenre("SearchGenre");
inline constexpr QLatin1StringView ImportRating("ImportRating");
inline constexpr QLatin1StringView ImportPlayCount("ImportPlayCount");
inline constexpr QLatin1StringView ImportLastPlayed("ImportLastPlayed");
inline constexpr QLatin1StringView WriteUserDataToFiles("WriteUserDataToFiles");
inline constexpr QLatin1StringView ShowHintSonglistPopupmenu("ShowHintSonglistPopupmenu");
inline constexpr QLatin1StringView DestDir("DestDir");
inline constexpr QLatin1StringView PlaylistPrefix("PlaylistPrefix");
inline constexpr QLatin1StringView UseFilenameSchemeDefault("UseFilenameSchemeDefault");
inline constexpr QLatin1StringView UseiTunesImportDefault("UseiTunesImportDefault");
inline constexpr QLatin1StringView FilenameSchemeFoldersType("FilenameSchemeFoldersType");
inline constexpr QLatin1StringView FilenameSchemeFilenamesType("FilenameSchemeFilenamesType");
inline constexpr QLatin1StringView FilenameSchemeFoldersFormat("FilenameSchemeFoldersFormat");
inline constexpr QLatin1StringView FilenameSchemeFilenamesFormat("FilenameSchemeFilenamesFormat");
inline constexpr QLatin1StringView WritePlaylistsAsM3U8("WritePlaylistsAsM3U8");
inline constexpr QLatin1StringView OnlineUpdateAddress("OnlineUpdateAddress");
inline constexpr QLatin1StringView INIVersion("INIVersion");
}  // namespace SettingsKey

// Texts are stored as their UTF-16 code units in decimal, each followed by a comma ("AB" is "65,66,").
QString encodeSettingText(const QString& text);

class Settings {
 public:
  // The catalogue must be loaded before a message can be shown. versionText is what INIVersion is
  // compared with and written as.
  Settings(const Catalogue& catalogue, Log& log, Prompter& prompter, QString filePath, QString versionText);
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  const QString& filePath() const { return filePath_; }
  const SettingsValues& values() const { return values_; }
  // For changes that are written later or not at all; the write functions below change the value
  // themselves.
  SettingsValues& values() { return values_; }

  // Start-up: defaults, then the file's values; a missing file, or one from another version, is
  // written in full. A damaged text value stops the reading and is reported; the values read before
  // it stay. A file that cannot be read at all, or is far larger than a settings file can be, is
  // reported and left untouched, and the defaults hold.
  void LoadSettings();
  // Writes every key in the file's order, INIVersion last, after giving an empty format string the
  // format of its preset. Replaces the file as a whole, so a failed write leaves the old one.
  // Reports a failure to the user and returns false.
  bool SaveSettings();
  // "Reset all settings": deletes the file and loads again, which writes a fresh file of defaults.
  void resetToDefaults();

  // Immediate writes of one key: the known value of that name takes the new value, and the file
  // gets the key changed or added while every other line stays as it was. A failed write keeps the
  // value for this session and writes one line to the log until a later write succeeds again; it is
  // not shown in a box, since these writes follow every click. Return success.
  bool writeBool(QLatin1StringView key, bool value);
  bool writeInt(QLatin1StringView key, int value);
  bool writeText(QLatin1StringView key, const QString& value);

 private:
  bool readValues(const IniFile& ini, QString& versionRead);
  bool writeKey(QLatin1StringView key, const QString& fileValue);
  void reportReadingError();
  void reportWritingError();

  const Catalogue& catalogue_;
  Log& log_;
  Prompter& prompter_;
  QString filePath_;
  QString versionText_;
  SettingsValues values_;
  bool keyWriteFailureLogged_ = false;
};
