#include "core/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <optional>
#include <variant>

#include "core/catalogue.h"
#include "core/inifile.h"
#include "core/log.h"
#include "platform/prompter.h"

namespace {
const QString kSection = QStringLiteral("Config");
const QString kCrLf = QStringLiteral("\r\n");
const QString kNoVersion = QStringLiteral("NoVersion");

// The system's profile functions hand back at most this many characters of a value.
constexpr qsizetype kMaxValueLength = 2047;

// Booleans and integers are plain members; every text member is stored encoded.
using Member = std::variant<bool SettingsValues::*, int SettingsValues::*, QString SettingsValues::*>;

struct KeyMember {
  QLatin1StringView key;
  Member member;
};

// In the order of a full write; INIVersion follows them.
const KeyMember kKeys[] = {
    {SettingsKey::SearchSongname, &SettingsValues::SearchSongname},
    {SettingsKey::SearchArtist, &SettingsValues::SearchArtist},
    {SettingsKey::SearchAlbum, &SettingsValues::SearchAlbum},
    {SettingsKey::SearchComposer, &SettingsValues::SearchComposer},
    {SettingsKey::SearchComment, &SettingsValues::SearchComment},
    {SettingsKey::SearchGenre, &SettingsValues::SearchGenre},
    {SettingsKey::ImportRating, &SettingsValues::ImportRating},
    {SettingsKey::ImportPlayCount, &SettingsValues::ImportPlayCount},
    {SettingsKey::ImportLastPlayed, &SettingsValues::ImportLastPlayed},
    {SettingsKey::WriteUserDataToFiles, &SettingsValues::WriteUserDataToFiles},
    {SettingsKey::ShowHintSonglistPopupmenu, &SettingsValues::ShowHintSonglistPopupmenu},
    {SettingsKey::DestDir, &SettingsValues::DestDir},
    {SettingsKey::PlaylistPrefix, &SettingsValues::PlaylistPrefix},
    {SettingsKey::UseFilenameSchemeDefault, &SettingsValues::UseFilenameSchemeDefault},
    {SettingsKey::UseiTunesImportDefault, &SettingsValues::UseiTunesImportDefault},
    {SettingsKey::FilenameSchemeFoldersType, &SettingsValues::FilenameSchemeFoldersType},
    {SettingsKey::FilenameSchemeFilenamesType, &SettingsValues::FilenameSchemeFilenamesType},
    {SettingsKey::FilenameSchemeFoldersFormat, &SettingsValues::FilenameSchemeFoldersFormat},
    {SettingsKey::FilenameSchemeFilenamesFormat, &SettingsValues::FilenameSchemeFilenamesFormat},
    {SettingsKey::WritePlaylistsAsM3U8, &SettingsValues::WritePlaylistsAsM3U8},
    {SettingsKey::OnlineUpdateAddress, &SettingsValues::OnlineUpdateAddress},
};

// The order of reading matters: a damaged text stops it, and what was read before stays.
const QLatin1StringView kReadOrder[] = {
    SettingsKey::SearchSongname,
    SettingsKey::SearchArtist,
    SettingsKey::SearchAlbum,
    SettingsKey::SearchComposer,
    SettingsKey::SearchComment,
    SettingsKey::SearchGenre,
    SettingsKey::ShowHintSonglistPopupmenu,
    SettingsKey::UseiTunesImportDefault,
    SettingsKey::ImportRating,
    SettingsKey::ImportPlayCount,
    SettingsKey::ImportLastPlayed,
    SettingsKey::WriteUserDataToFiles,
    SettingsKey::UseFilenameSchemeDefault,
    SettingsKey::FilenameSchemeFoldersType,
    SettingsKey::FilenameSchemeFilenamesType,
    SettingsKey::PlaylistPrefix,
    SettingsKey::DestDir,
    SettingsKey::FilenameSchemeFoldersFormat,
    SettingsKey::FilenameSchemeFilenamesFormat,
    SettingsKey::WritePlaylistsAsM3U8,
    SettingsKey::OnlineUpdateAddress,
};

const KeyMember* findKey(QLatin1StringView key) {
  for (const KeyMember& k : kKeys)
    if (k.key == key) return &k;
  return nullptr;
}

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

int hexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

// Decimal with an optional sign, or "0x"/"0X" and up to eight hex digits taken as a 32-bit pattern;
// nullopt for anything else or a decimal outside the 32-bit range.
std::optional<int> parseInteger(QStringView text) {
  if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
    const QStringView digits = text.mid(2);
    if (digits.isEmpty() || digits.size() > 8) return std::nullopt;
    quint32 value = 0;
    for (QChar c : digits) {
      const int digit = hexDigit(c);
      if (digit < 0) return std::nullopt;
      value = value << 4 | quint32(digit);
    }
    return static_cast<int>(value);
  }
  qsizetype i = 0;
  const bool negative = !text.isEmpty() && text.at(0) == QLatin1Char('-');
  if (!text.isEmpty() && (negative || text.at(0) == QLatin1Char('+'))) i = 1;
  if (i == text.size()) return std::nullopt;
  qint64 value = 0;
  for (; i < text.size(); ++i) {
    if (!isDigit(text.at(i))) return std::nullopt;
    value = value * 10 + (text.at(i).unicode() - '0');
    if (value > qint64(1) << 31) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(value);
}

// nullopt when a piece is not a code unit in decimal; that is a damaged file, not an empty text.
std::optional<QString> decodeSettingText(QStringView encoded) {
  QString text;
  for (QStringView piece : encoded.split(QLatin1Char(','))) {
    if (piece.isEmpty()) continue;
    uint unit = 0;
    for (QChar c : piece) {
      if (!isDigit(c)) return std::nullopt;
      unit = unit * 10 + (c.unicode() - '0');
      if (unit > 0xFFFF) return std::nullopt;
    }
    text.append(QChar(static_cast<char16_t>(unit)));
  }
  // Every number is closed by its comma; a value that ends inside a number was cut short.
  if (!encoded.isEmpty() && !encoded.endsWith(QLatin1Char(','))) return QString();
  return text;
}

void clampPresetIndexes(SettingsValues& v) {
  if (v.FilenameSchemeFoldersType < 0 || v.FilenameSchemeFoldersType >= FolderSchemeCount)
    v.FilenameSchemeFoldersType = 0;
  if (v.FilenameSchemeFilenamesType < 0 || v.FilenameSchemeFilenamesType >= FilenameSchemeCount)
    v.FilenameSchemeFilenamesType = 0;
}

// Gives an empty format string its preset's format. An empty "Custom" format would name every file
// the same, so that preset falls back to the first one; returns true then, as the user's choice changed.
bool repairFormat(int& presetIndex, QString& format, QString (*formatOf)(int), bool (*editable)(int)) {
  if (!format.isEmpty()) return false;
  if (editable(presetIndex)) {
    presetIndex = 0;
    format = formatOf(0);
    return true;
  }
  format = formatOf(presetIndex);
  return false;
}

QString fileValue(const SettingsValues& values, const Member& member) {
  return std::visit(
      [&values](auto m) -> QString {
        using T = std::remove_cvref_t<decltype(values.*m)>;
        if constexpr (std::is_same_v<T, bool>)
          return values.*m ? QStringLiteral("1") : QStringLiteral("0");
        else if constexpr (std::is_same_v<T, int>)
          return QString::number(values.*m);
        else
          return encodeSettingText(values.*m);
      },
      member);
}
}  // namespace

QString defaultDestDir() {
#ifdef Q_OS_WIN
  return QStringLiteral("C:\\Music\\");
#else
  QString dir = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
  if (dir.isEmpty()) return dir;
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  return dir;
#endif
}

QString defaultOnlineUpdateAddress() { return QStringLiteral("https://songlift.example.org"); }

QString encodeSettingText(const QString& text) {
  QString encoded;
  encoded.reserve(text.size() * 4);
  for (QChar c : text) {
    encoded += QString::number(c.unicode());
    encoded += QLatin1Char(',');
  }
  return encoded;
}

Settings::Settings(const Catalogue& catalogue, Log& log, Prompter& prompter, QString filePath, QString versionText)
    : catalogue_(catalogue),
      log_(log),
      prompter_(prompter),
      filePath_(std::move(filePath)),
      versionText_(std::move(versionText)) {
  values_.INIVersion = versionText_;
}

void Settings::LoadSettings() {
  values_ = SettingsValues{};
  values_.INIVersion = versionText_;
  if (!QFileInfo::exists(filePath_)) {
    SaveSettings();
    return;
  }
  QString versionRead = kNoVersion;
  const std::optional<IniFile> ini = IniFile::load(filePath_);
  const bool readOk = ini && readValues(*ini, versionRead);
  clampPresetIndexes(values_);
  if (!readOk) reportReadingError();
  // A file that could not be read at all (unreadable, or far too large to be a settings file) is
  // left as it is: the program runs on the defaults, and the user's file may still be mended.
  if (!ini) return;
  values_.INIVersion = versionRead;
  // A file from another version is rewritten whole: it gets the keys this version knows, in order.
  if (versionRead != versionText_) SaveSettings();
}

bool Settings::readValues(const IniFile& ini, QString& versionRead) {
  auto read = [&ini](QLatin1StringView key, bool& cut) -> std::optional<QString> {
    std::optional<QString> v = ini.value(kSection, key);
    cut = v && v->size() > kMaxValueLength;
    if (cut) v->truncate(kMaxValueLength);
    return v;
  };
  bool cut = false;
  versionRead = read(SettingsKey::INIVersion, cut).value_or(kNoVersion);
  for (QLatin1StringView key : kReadOrder) {
    const std::optional<QString> raw = read(key, cut);
    if (!raw) continue;
    const Member& member = findKey(key)->member;
    if (auto b = std::get_if<bool SettingsValues::*>(&member)) {
      if (const auto n = parseInteger(*raw)) values_.** b = *n != 0;
    } else if (auto i = std::get_if<int SettingsValues::*>(&member)) {
      if (const auto n = parseInteger(*raw)) values_.** i = *n;
    } else {
      const std::optional<QString> text = decodeSettingText(*raw);
      if (!text) return false;
      // A cut value has lost its end; what is left is not the user's text.
      values_.*std::get<QString SettingsValues::*>(member) = cut ? QString() : *text;
    }
  }
  return true;
}

bool Settings::SaveSettings() {
  clampPresetIndexes(values_);
  bool repaired = repairFormat(values_.FilenameSchemeFoldersType, values_.FilenameSchemeFoldersFormat,
                               FolderSchemeFormat, FolderSchemeEditable);
  repaired |= repairFormat(values_.FilenameSchemeFilenamesType, values_.FilenameSchemeFilenamesFormat,
                           FilenameSchemeFormat, FilenameSchemeEditable);

  IniFile ini;
  for (const KeyMember& k : kKeys) ini.setValue(kSection, k.key, fileValue(values_, k.member));
  ini.setValue(kSection, SettingsKey::INIVersion, versionText_);
  if (!ini.save(filePath_)) {
    reportWritingError();
    return false;
  }
  values_.INIVersion = versionText_;
  // The file can be written again: a later failing key write is news once more.
  keyWriteFailureLogged_ = false;
  // The notice says the file was updated, so it only follows a write that happened.
  if (repaired) {
    const QString& updated = catalogue_.text(Msg::SettingsUpdated);
    log_.AppendLog(kCrLf + updated + kCrLf);
    prompter_.showMessage(updated, catalogue_.text(Msg::ProgramName), MessageIcon::Information);
  }
  return true;
}

void Settings::resetToDefaults() {
  if (QFileInfo::exists(filePath_) && !QFile::remove(filePath_)) {
    // Loading would bring the old values back; start from the defaults and replace the file instead.
    values_ = SettingsValues{};
    values_.INIVersion = versionText_;
    SaveSettings();
    return;
  }
  LoadSettings();
}

bool Settings::writeBool(QLatin1StringView key, bool value) {
  if (const KeyMember* k = findKey(key))
    if (auto m = std::get_if<bool SettingsValues::*>(&k->member)) values_.** m = value;
  return writeKey(key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool Settings::writeInt(QLatin1StringView key, int value) {
  if (const KeyMember* k = findKey(key))
    if (auto m = std::get_if<int SettingsValues::*>(&k->member)) values_.** m = value;
  return writeKey(key, QString::number(value));
}

bool Settings::writeText(QLatin1StringView key, const QString& value) {
  if (const KeyMember* k = findKey(key))
    if (auto m = std::get_if<QString SettingsValues::*>(&k->member)) values_.** m = value;
  return writeKey(key, encodeSettingText(value));
}

bool Settings::writeKey(QLatin1StringView key, const QString& fileValue) {
  // A file that exists but cannot be read is left alone rather than replaced by this one key.
  std::optional<IniFile> ini = QFileInfo::exists(filePath_) ? IniFile::load(filePath_) : IniFile();
  if (ini) {
    ini->setValue(kSection, key, fileValue);
    if (ini->save(filePath_)) {
      keyWriteFailureLogged_ = false;
      return true;
    }
  }
  if (!keyWriteFailureLogged_) {
    log_.AppendLog(kCrLf + catalogue_.text(Msg::SettingsWriteError) + QDir::toNativeSeparators(filePath_) + kCrLf);
    keyWriteFailureLogged_ = true;
  }
  return false;
}

void Settings::reportReadingError() {
  const QString text = catalogue_.text(Msg::SettingsReadError) + QDir::toNativeSeparators(filePath_);
  log_.AppendLog(kCrLf + text + kCrLf);
  prompter_.showMessage(text, catalogue_.text(Msg::CaptionError), MessageIcon::Error);
}

void Settings::reportWritingError() {
  const QString text = catalogue_.text(Msg::SettingsWriteError) + QDir::toNativeSeparators(filePath_);
  log_.AppendLog(kCrLf + text + kCrLf);
  prompter_.showMessage(text, catalogue_.text(Msg::CaptionError), MessageIcon::Error);
}
