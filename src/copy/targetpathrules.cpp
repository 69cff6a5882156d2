#include "copy/targetpathrules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <exception>
#include <map>
#include <optional>

#include "copy/namecuts.h"
#include "core/catalogue.h"
#include "core/log.h"
#include "itunes/localtagwriter.h"
#include "platform/filesystemfacts.h"

namespace {

constexpr QChar kUnderscore = u'_';

bool isForbidden(QChar c) {
  switch (c.unicode()) {
    case u'*':
    case u'/':
    case u':':
    case u'<':
    case u'>':
    case u'?':
    case u'|':
    case u'"':
      return true;
    default:
      return false;
  }
}

void replaceForbidden(QString& text) {
  for (QChar& c : text)
    if (isForbidden(c)) c = kUnderscore;
}

// Only the last character is looked at, once for a blank and then once for a dot.
void repairTrailing(QString& text) {
  if (text.endsWith(u' ')) text.back() = kUnderscore;
  if (text.endsWith(u'.')) text.back() = kUnderscore;
}

// The extension of a path or name: from its last "." on, unless a character of stops follows.
QString extensionBefore(const QString& text, QStringView stops) {
  const qsizetype dot = text.lastIndexOf(u'.');
  if (dot < 0) return {};
  for (qsizetype i = dot + 1; i < text.size(); ++i)
    if (stops.contains(text.at(i))) return {};
  return text.mid(dot);
}

}  // namespace

QString FileNameExtension(const QString& fileName) { return extensionBefore(fileName, u"\\:"); }

qint64 GetFileSizeBytes(const QString& path) {
  if (path.isEmpty()) return -1;
  const QFileInfo info(path);
  return info.isFile() ? info.size() : -1;
}

bool HaveSameWriteTime(const QString& copy, const QString& original, WriteTimeResolutions& resolutions) {
  const std::optional<FileStamp> a = fileStampOf(copy);
  const std::optional<FileStamp> b = fileStampOf(original);
  if (!a || !b) return false;
  if (a->written == b->written) return true;
  const qint64 resolution = std::max(resolutions.ofCopy(copy, a->device), resolutions.ofOriginal(original, b->device));
  return sameWriteTimeAt(a->written, b->written, resolution);
}

bool HaveSameWriteTime(const QString& copy, const QString& original) {
  WriteTimeResolutions resolutions;
  return HaveSameWriteTime(copy, original, resolutions);
}

bool IsCopyOfSongFile(const QString& copy, const QString& iPodFile, WriteTimeResolutions& resolutions) {
  const qint64 size = GetFileSizeBytes(copy);
  if (size < 0 || !HaveSameWriteTime(copy, iPodFile, resolutions)) return false;
  if (size == GetFileSizeBytes(iPodFile)) return true;
  // Reading the sound's extent costs a look into both files, so only a copy of the same time gets it.
  const std::optional<qint64> sound = untaggedAudioSize(copy);
  return sound && sound == untaggedAudioSize(iPodFile);
}

TargetPathRules::TargetPathRules(const Catalogue& catalogue, Log& log, PathFlavour flavour)
    : catalogue_(catalogue), log_(log), flavour_(flavour) {}

QChar TargetPathRules::separator() const { return flavour_ == PathFlavour::Windows ? u'\\' : u'/'; }

bool TargetPathRules::split(const QString& path, Parts& parts) const {
  QString rest;
  if (flavour_ == PathFlavour::Windows) {
    // A network path ("\\server\share") or a relative one has no drive letter and is refused.
    if (path.size() < 2 || path.at(1) != u':') return false;
    const char16_t letter = path.at(0).unicode();
    if (!((letter >= u'A' && letter <= u'Z') || (letter >= u'a' && letter <= u'z'))) return false;
    parts.root = path.left(2);
    rest = path.mid(2);
  } else {
    if (!path.startsWith(u'/')) return false;
    parts.root.clear();
    rest = path.mid(1);
  }
  if (rest.startsWith(separator())) rest.remove(0, 1);
  parts.extension = flavour_ == PathFlavour::Windows ? extensionBefore(rest, u"\\:") : extensionBefore(rest, u"/");
  // A lone "." is no extension: a name ending in it gets the trailing-dot repair like any other.
  if (parts.extension == u".") parts.extension.clear();
  rest.chop(parts.extension.size());
  const qsizetype lastSeparator = rest.lastIndexOf(separator());
  parts.folder = rest.left(lastSeparator + 1);
  parts.base = rest.mid(lastSeparator + 1);
  return true;
}

QString TargetPathRules::rootPrefix(const Parts& parts) const { return parts.root + separator(); }

QString TargetPathRules::numbered(const Parts& parts, qint64 number, qint64 nameLimitBytes) const {
  const QString suffix = u' ' + QString::number(number) + parts.extension;
  QString base = parts.base;
  // The number must not push the name past what the file system holds: the base gives way.
  if (nameLimitBytes > 0) base = cutToBytes(base, nameLimitBytes - QFile::encodeName(suffix).size());
  return rootPrefix(parts) + parts.folder + base + suffix;
}

QString TargetPathRules::NumberedFileName(const QString& path, qint64 number, qint64 nameLimitBytes) const {
  Parts parts;
  if (!split(path, parts)) return {};
  return numbered(parts, number, nameLimitBytes);
}

qint64 TargetPathRules::numberOfName(const Parts& parts, QStringView name, qint64 nameLimitBytes) const {
  // Only the names the numbering could have made: the number sits between a blank and the extension,
  // and what comes before the blank is the base or the start of it where the base was cut.
  if (!name.endsWith(parts.extension, Qt::CaseInsensitive)) return 0;
  const QStringView stem = name.chopped(parts.extension.size());
  const qsizetype blank = stem.lastIndexOf(u' ');
  if (blank < 0 || !parts.base.startsWith(stem.left(blank), Qt::CaseInsensitive)) return 0;
  bool isNumber = false;
  const QStringView digits = stem.mid(blank + 1);
  const qint64 number = digits.toLongLong(&isNumber);
  if (!isNumber || number < 1 || digits.startsWith(u'0') || digits.startsWith(u'+')) return 0;
  // The numbered name begins with the path's root and folder, and name is in that folder.
  const QString numberedName = numbered(parts, number, nameLimitBytes);
  const qsizetype folderSize = rootPrefix(parts).size() + parts.folder.size();
  return QStringView(numberedName).mid(folderSize).compare(name, Qt::CaseInsensitive) == 0 ? number : 0;
}

QStringList TargetPathRules::TakenNumberedFileNames(const QString& path, qint64 nameLimitBytes) const {
  Parts parts;
  if (!split(path, parts)) return {};
  const QString folder = rootPrefix(parts) + parts.folder;
  std::map<qint64, QString> taken;
  const QStringList names =
      QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QString& name : names)
    if (const qint64 number = numberOfName(parts, name, nameLimitBytes)) taken.emplace(number, folder + name);
  QStringList result;
  for (const auto& [number, name] : taken) result << name;
  return result;
}

bool TargetPathRules::IsNameOrNumberedName(const QString& candidate, const QString& path, qint64 nameLimitBytes) const {
  return NameFamily(*this, path, nameLimitBytes).contains(candidate);
}

TargetPathRules::NameFamily::NameFamily(const TargetPathRules& rules, const QString& path, qint64 nameLimitBytes)
    : rules_(rules), path_(path), nameLimitBytes_(nameLimitBytes) {
  valid_ = rules_.split(path, parts_);
  if (valid_) folder_ = rules_.rootPrefix(parts_) + parts_.folder;
}

bool TargetPathRules::NameFamily::contains(QStringView candidate) const {
  // Case is folded unit by unit, so texts of different lengths never compare equal; and the name is
  // looked at before the folder, which the group's candidates mostly share.
  if (candidate.size() == path_.size() && candidate.compare(path_, Qt::CaseInsensitive) == 0) return true;
  return valid_ && candidate.size() > folder_.size() &&
         rules_.numberOfName(parts_, candidate.mid(folder_.size()), nameLimitBytes_) > 0 &&
         candidate.startsWith(folder_, Qt::CaseInsensitive);
}

QString TargetPathRules::NameFamily::numberedKey() const {
  // The number and its blank take at most 20 bytes: a base that leaves that much room is never cut.
  constexpr qint64 kNumberBytes = 20;
  if (!valid_ || parts_.extension.contains(u' ')) return {};
  if (nameLimitBytes_ > 0 && QFile::encodeName(parts_.base + parts_.extension).size() + kNumberBytes > nameLimitBytes_)
    return {};
  return (parts_.base + parts_.extension).toCaseFolded();
}

QString TargetPathRules::numberedNameKey(QStringView name) {
  const qsizetype blank = name.lastIndexOf(u' ');
  if (blank < 0) return {};
  qsizetype end = blank + 1;
  while (end < name.size() && name.at(end).isDigit()) ++end;
  if (end == blank + 1 || (end < name.size() && name.at(end) != u'.')) return {};
  QString key = name.left(blank).toString();
  key += name.mid(end);
  return key.toCaseFolded();
}

QString TargetPathRules::CleanTargetPath(const QString& path) const {
  if (path.isEmpty()) return {};
  Parts parts;
  QString result;
  try {
    // Half a character cannot be written to the disk or a playlist as it is; the disk's encoding
    // would make it U+FFFD, so the path says so too and names the file exactly as it is stored.
    if (!split(withBrokenCharactersReplaced(path), parts)) return {};
    result = parts.root;
  } catch (const std::exception&) {
    log_.AppendLog(catalogue_.text(Msg::NamingExceptionCleanDrive));
    return result;
  }
  try {
    const QStringList components = parts.folder.split(separator(), Qt::SkipEmptyParts);
    for (QString component : components) {
      replaceForbidden(component);
      repairTrailing(component);
      result += separator();
      result += component;
    }
  } catch (const std::exception&) {
    log_.AppendLog(catalogue_.text(Msg::NamingExceptionCleanFolders));
    return result;
  }
  try {
    replaceForbidden(parts.base);
    if (parts.extension.isEmpty()) repairTrailing(parts.base);
    // The extension comes from the file's name on the iPod, which the database may spell in any way;
    // a "/" in it would be a folder separator to Windows.
    replaceForbidden(parts.extension);
  } catch (const std::exception&) {
    log_.AppendLog(catalogue_.text(Msg::NamingExceptionCleanBaseName));
    return result;
  }
  try {
    result += separator();
    result += parts.base;
    result += parts.extension;
  } catch (const std::exception&) {
    log_.AppendLog(catalogue_.text(Msg::NamingExceptionCleanJoin));
  }
  return result;
}

QString TargetPathRules::MakeUniqueFileName(const QString& path, qint64 nameLimitBytes) const {
  QString result;
  try {
    Parts parts;
    if (!split(path, parts)) return result;
    for (qint64 n = 1;; ++n) {
      const QString candidate = numbered(parts, n, nameLimitBytes);
      // Whatever lies there, a folder or a dangling link included, would make the copy fail.
      if (!somethingIsAt(candidate)) {
        result = candidate;
        break;
      }
    }
  } catch (const std::exception&) {
    log_.AppendLog(catalogue_.text(Msg::NamingExceptionUniqueName));
  }
  return result;
}
