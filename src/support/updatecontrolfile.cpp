/*
 * Reads the update-control file only after libsodium has verified its detached signature over the
 * exact bytes received. It then checks the marker line and parses key=value lines into an
 * UpdateControlFile, giving each file line to parseFileLine and isSafeUpdatePath. Any failure
 * returns a result with no content and one status: NotSigned, BadSignature, Damaged or UnsafePath.
 */
#include "support/updatecontrolfile.h"

#include <sodium.h>

#include <QSet>
#include <QStringDecoder>
#include <QStringList>

namespace {
const QByteArray kMarker("WebUpdate");
constexpr int kCrcHexDigits = 8;
constexpr int kShaHexDigits = 64;

// An empty text passes, so callers check the length first.
bool isHex(QByteArrayView text) {
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

bool parseFileLine(const QByteArray& value, UpdateFile& file) {
  // The path comes last, so it may hold ';' itself.
  const QList<QByteArray> parts = value.split(';');
  if (parts.size() < 4) return false;
  bool ok = false;
  // toLongLong fails on anything but an integer, and a negative size is refused as well.
  file.size = parts[0].toLongLong(&ok);
  if (!ok || file.size < 0) return false;
  // These checks require exactly eight hex digits, which always fit in a quint32.
  if (parts[1].size() != kCrcHexDigits || !isHex(parts[1])) return false;
  file.crc32 = parts[1].toUInt(&ok, 16);
  if (!ok) return false;
  if (parts[2].size() != kShaHexDigits || !isHex(parts[2])) return false;
  file.sha256 = QByteArray::fromHex(parts[2]);
  // The path starts after the first three parts and their three separators. For "10;<8 hex>;<64
  // hex>;a;b" that is 2+8+64+3 = 77, leaving "a;b".
  const qsizetype pathStart = parts[0].size() + parts[1].size() + parts[2].size() + 3;
  const QByteArray pathBytes = value.mid(pathStart);
  QStringDecoder utf8(QStringDecoder::Utf8);
  file.path = utf8.decode(pathBytes);
  // Invalid UTF-8 or an empty path rejects the line.
  return !utf8.hasError() && !file.path.isEmpty();
}

// A default ControlFileResult has status Damaged and holds nothing read.
ControlFileResult damaged() { return ControlFileResult{}; }
}  // namespace

bool isSafeUpdatePath(const QString& path) {
  // Example: "bin/tool" passes, while "/bin", "C:x", "a\b", "a//b", "a/" and "bin/../x" all fail.
  if (path.isEmpty() || path.startsWith(QLatin1Char('/'))) return false;
  if (path.contains(QLatin1Char('\\')) || path.contains(QChar(0))) return false;
  // "C:..." is absolute or drive-relative on Windows; no program file needs a colon in its name.
  if (path.contains(QLatin1Char(':'))) return false;
  for (const QString& part : path.split(QLatin1Char('/'))) {
    if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) return false;
  }
  return true;
}

ControlFileResult readSignedControlFile(const QByteArray& bytes, const QByteArray& signatureText,
                                        const QByteArray& publicKey) {
  ControlFileResult result;
  // A missing or blank signature is reported as NotSigned, apart from a signature that fails.
  if (signatureText.trimmed().isEmpty()) {
    result.status = ControlFileResult::Status::NotSigned;
    return result;
  }
  // Text that is not valid base64 decodes to an empty signature, which fails the size check below
  // as BadSignature.
  const auto decoded = QByteArray::fromBase64Encoding(signatureText.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
  const QByteArray signature = decoded ? decoded.decoded : QByteArray();
  // sodium_init may run on every call, since it returns below zero only on failure. The signature
  // covers the raw bytes, so line endings count as signed content.
  if (sodium_init() < 0 || signature.size() != kUpdateSignatureSize || publicKey.size() != kUpdatePublicKeySize ||
      crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                  reinterpret_cast<const unsigned char*>(bytes.constData()),
                                  static_cast<unsigned long long>(bytes.size()),
                                  reinterpret_cast<const unsigned char*>(publicKey.constData())) != 0) {
    result.status = ControlFileResult::Status::BadSignature;
    return result;
  }

  // Lines are split only after verification. Trailing empty lines are dropped, but an empty line
  // in the middle fails the '=' check below.
  QList<QByteArray> lines = bytes.split('\n');
  for (QByteArray& line : lines)
    if (line.endsWith('\r')) line.chop(1);
  while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  // The first line must equal the marker exactly.
  if (lines.isEmpty() || lines.first() != kMarker) return damaged();

  UpdateControlFile& control = result.controlFile;
  QSet<QString> seen;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray& line = lines.at(i);
    const qsizetype equals = line.indexOf('=');
    if (equals <= 0) return damaged();
    const QByteArray key = line.left(equals);
    const QByteArray value = line.mid(equals + 1);
    if (key == "version") {
      // A second version line makes the file damaged; a second date line simply replaces the
      // first.
      if (!control.version.isNull()) return damaged();
      qsizetype suffix = 0;
      control.version = QVersionNumber::fromString(QString::fromLatin1(value), &suffix);
      if (control.version.isNull() || suffix != value.size()) return damaged();
    } else if (key == "date") {
      control.date = QDate::fromString(QString::fromLatin1(value), QStringLiteral("dd/MM/yyyy"));
      if (!control.date.isValid()) return damaged();
    } else if (key == "file") {
      UpdateFile file;
      if (!parseFileLine(value, file)) return damaged();
      // One unsafe path rejects the whole file and clears every file already parsed; only that
      // path is reported.
      if (!isSafeUpdatePath(file.path)) {
        result.status = ControlFileResult::Status::UnsafePath;
        result.unsafePath = file.path;
        result.controlFile = {};
        return result;
      }
      // Two entries for one file would leave it unclear which one ends up in place.
      if (seen.contains(file.path)) return damaged();
      seen.insert(file.path);
      control.files.append(file);
    } else {
      return damaged();
    }
  }
  // Version, date and at least one file are all required.
  if (control.version.isNull() || !control.date.isValid() || control.files.isEmpty()) return damaged();
  result.status = ControlFileResult::Status::Ok;
  return result;
}
