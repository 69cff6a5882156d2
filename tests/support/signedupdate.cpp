/*
 * Produces a signed update with libsodium, zlib and Qt hashing. The constructor makes an Ed25519
 * key pair, controlFile and fileLine build the listing text, sign signs it, and publish puts the
 * listing, its signature and each file on the server. Each object has its own key pair, so a
 * signature made by one does not verify under another's public key.
 */
#include "support/signedupdate.h"

#include <sodium.h>
#include <zlib.h>

#include <QCryptographicHash>

#include "support/localhttpserver.h"

const QByteArray SignedUpdate::kControlFilePath("/downloads/songlift/update/songlift4x.inf");

SignedUpdate::SignedUpdate() : publicKey_(crypto_sign_PUBLICKEYBYTES, 0), secretKey_(crypto_sign_SECRETKEYBYTES, 0) {
  // sodium_init returns 1 when already initialised, so later objects pass this check; only a
  // negative result stops the run.
  if (sodium_init() < 0) qFatal("libsodium cannot start");
  crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey_.data()),
                      reinterpret_cast<unsigned char*>(secretKey_.data()));
}

QByteArray SignedUpdate::sign(const QByteArray& bytes) const {
  QByteArray signature(crypto_sign_BYTES, 0);
  crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                       reinterpret_cast<const unsigned char*>(bytes.constData()),
                       static_cast<unsigned long long>(bytes.size()),
                       reinterpret_cast<const unsigned char*>(secretKey_.constData()));
  // The 64-byte signature becomes 88 base64 characters plus a line end.
  return signature.toBase64() + "\n";
}

QByteArray SignedUpdate::fileLine(const QString& path, const QByteArray& content) {
  // crc32(0, Z_NULL, 0) gives zlib's starting value. The CRC is then printed in lower-case hex
  // padded to 8 digits, so empty content gives 00000000.
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(content.constData()),
                          static_cast<uInt>(content.size()));
  // A line reads file=<size>;<crc>;<sha256 hex>;<path>, with the size in bytes and \r\n at the
  // end.
  return "file=" + QByteArray::number(content.size()) + ';' +
         QByteArray::number(quint32(crc), 16).rightJustified(8, '0') + ';' +
         QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex() + ';' + path.toUtf8() + "\r\n";
}

QByteArray SignedUpdate::controlFile(const QString& version, const QList<std::pair<QString, QByteArray>>& files) {
  // The version goes in as Latin-1, and the listing uses \r\n line ends, unlike the single \n
  // after the signature.
  QByteArray text = "WebUpdate\r\nversion=" + version.toLatin1() + "\r\ndate=13/12/2026\r\n";
  for (const auto& [path, content] : files) text += fileLine(path, content);
  return text;
}

QByteArray SignedUpdate::filePath(const QString& version, const QString& path) {
  return "/downloads/songlift/update/" + version.toLatin1() + '/' + path.toUtf8();
}

void SignedUpdate::publish(LocalHttpServer& server, const QString& version,
                           const QList<std::pair<QString, QByteArray>>& files) const {
  const QByteArray control = controlFile(version, files);
  server.setFile(kControlFilePath, control);
  // The signature covers exactly the control bytes served, so changing either one afterwards
  // breaks verification.
  server.setFile(kControlFilePath + ".sig", sign(control));
  for (const auto& [path, content] : files) server.setFile(filePath(version, path), content);
}
