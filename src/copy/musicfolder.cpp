#include "copy/musicfolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringDecoder>

#include "itunes/locallibrary.h"
#include "itunes/localmirror.h"

namespace {

const QByteArray kMusicFolderKey = "<key>Music Folder</key>";
const QByteArray kUrlStart = "<string>file://localhost/";
// The same URL without a host, as the players of Linux write file URLs.
const QByteArray kHostlessUrlStart = "<string>file:///";
const QByteArray kValueEnd = "</string>";

// Blanks and every control character: what the library file may carry around a value.
QByteArray trimmedLow(const QByteArray& bytes) {
  qsizetype begin = 0;
  qsizetype end = bytes.size();
  while (begin < end && static_cast<unsigned char>(bytes[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(bytes[end - 1]) <= 32) --end;
  return bytes.mid(begin, end - begin);
}

// The length of the UTF-8 sequence a lead byte announces; 0 for a byte that cannot begin one.
qsizetype utf8LengthFor(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

QString utf8OrOneCharacterPerByte(const QByteArray& bytes) {
  QString text;
  text.reserve(bytes.size());
  for (qsizetype at = 0; at < bytes.size();) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    const qsizetype length = utf8LengthFor(byte);
    if (length > 0 && at + length <= bytes.size()) {
      // Qt's decoder refuses overlong forms, surrogates and stray continuation bytes.
      QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
      const QString sequence = decoder.decode(QByteArrayView(bytes).sliced(at, length));
      if (!decoder.hasError()) {
        text += sequence;
        at += length;
        continue;
      }
    }
    text += QChar(byte);
    ++at;
  }
  return text;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

QString GetMyMusicFolder() { return QStandardPaths::writableLocation(QStandardPaths::MusicLocation); }

QString DecodeFileUrlPath(const QByteArray& urlPath, MusicFolderForm form) {
  QByteArray bytes;
  bytes.reserve(urlPath.size());
  for (qsizetype at = 0; at < urlPath.size(); ++at) {
    if (urlPath[at] != '%') {
      bytes += urlPath[at];
      continue;
    }
    if (at + 2 >= urlPath.size()) break;
    const int high = hexDigit(urlPath[at + 1]);
    const int low = hexDigit(urlPath[at + 2]);
    if (high < 0 || low < 0) break;
    bytes += static_cast<char>(high * 16 + low);
    at += 2;
  }
  QString folder = utf8OrOneCharacterPerByte(bytes);
  if (form == MusicFolderForm::Windows) return folder.replace(QLatin1Char('/'), QLatin1Char('\\'));
  return QLatin1Char('/') + folder;
}

QString ReadMusicFolderValue(const QString& path, MusicFolderForm form) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  // A file without the key names no folder, whatever its last line holds.
  QByteArray value;
  bool found = false;
  while (!file.atEnd()) {
    const QByteArray line = file.readLine();
    if (line.isEmpty() && file.error() != QFileDevice::NoError) break;
    // A key in other letter case is not the key.
    const qsizetype key = line.indexOf(kMusicFolderKey);
    if (key < 0) continue;
    value = trimmedLow(line.mid(key + kMusicFolderKey.size()));
    found = true;
    break;
  }
  file.close();
  if (!found) return {};
  const qsizetype urlStart = value.indexOf(kUrlStart);
  const qsizetype hostlessStart = form == MusicFolderForm::Posix ? value.indexOf(kHostlessUrlStart) : -1;
  if (urlStart >= 0) {
    value = trimmedLow(value.mid(urlStart + kUrlStart.size()));
  } else if (hostlessStart >= 0) {
    value = trimmedLow(value.mid(hostlessStart + kHostlessUrlStart.size()));
  }
  // The closing tag is expected at the end of the line.
  if (!value.contains(kValueEnd)) return {};
  value = trimmedLow(value.left(value.size() - kValueEnd.size()));
  const QString folder = DecodeFileUrlPath(value, form);
  // An escaped NUL would end the name where the system reads it, sending copies to another folder.
  if (folder.contains(QChar(0))) return {};
  return folder;
}

QString LibraryDescriptionFile(const QString& myMusicFolder, MusicFolderForm form) {
  if (myMusicFolder.isEmpty()) return {};
  const QString relative =
      form == MusicFolderForm::Windows
          ? QStringLiteral("iTunes/iTunes Music Library.xml")
          : QString::fromLatin1(kLocalLibraryFolderName) + QLatin1Char('/') + QString::fromLatin1(kLibraryMirrorName);
  return QDir(myMusicFolder).filePath(relative);
}

QString FindiTunesMusicFolder(const QString& myMusicFolder, MusicFolderForm form) {
  if (myMusicFolder.isEmpty()) return {};
  const QString libraryFile = LibraryDescriptionFile(myMusicFolder, form);
  if (!QFile::exists(libraryFile)) return {};
  return ReadMusicFolderValue(libraryFile, form);
}
