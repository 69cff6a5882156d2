#pragma once
// The update-control file: which version the maker offers and the files that make it up, each with
// its size, CRC-32 and SHA-256. The file is only believed after its detached Ed25519 signature has
// been checked against the maker's public key, since it decides what replaces the program.
//
// Layout (UTF-8, one item per line, LF or CR LF):
//   WebUpdate
//   version=4.3.0.0
//   date=13/12/2026                                  (dd/mm/yyyy)
//   file=<size>;<crc32, 8 hex digits>;<sha256, 64 hex digits>;<path>
// A path is relative to the program folder, with "/" between folders.

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QVersionNumber>

struct UpdateFile {
  QString path;  // relative, "/"-separated, checked to stay inside the program folder
  qint64 size = 0;
  quint32 crc32 = 0;
  QByteArray sha256;  // 32 raw bytes
};

struct UpdateControlFile {
  QVersionNumber version;
  QDate date;
  QList<UpdateFile> files;
};

struct ControlFileResult {
  enum class Status { Ok, NotSigned, BadSignature, Damaged, UnsafePath };
  Status status = Status::Damaged;
  UpdateControlFile controlFile;
  QString unsafePath;  // the offending path for UnsafePath
};

// Ed25519 public keys and signatures are these many bytes.
inline constexpr int kUpdatePublicKeySize = 32;
inline constexpr int kUpdateSignatureSize = 64;

// Checks signature (the base64 text of the detached signature file) over bytes, then reads them.
// Nothing of an unsigned or mis-signed file is read.
ControlFileResult readSignedControlFile(const QByteArray& bytes, const QByteArray& signatureText,
                                        const QByteArray& publicKey);

// Whether a path from the control file names a file inside the program folder: relative, no empty,
// "." or ".." part, no backslash, no drive letter.
bool isSafeUpdatePath(const QString& path);
