#pragma once
// Publishes an update on a LocalHttpServer the way the maker does: a control file listing each
// file's size, CRC-32 and SHA-256, signed with an Ed25519 key pair made for the test, and the files
// in the version's folder beside it. Tests then spoil one piece to see the update refuse it.

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

class LocalHttpServer;

class SignedUpdate {
 public:
  // Makes a fresh key pair.
  SignedUpdate();

  QByteArray publicKey() const { return publicKey_; }
  // The detached signature of bytes, base64, as the signature file holds it.
  QByteArray sign(const QByteArray& bytes) const;

  // The control file for version (such as "4.3.0.0") listing files (path, content) in order.
  static QByteArray controlFile(const QString& version, const QList<std::pair<QString, QByteArray>>& files);
  // The control file's line for one file.
  static QByteArray fileLine(const QString& path, const QByteArray& content);

  // Puts the signed control file and every file on server under the control file's path.
  void publish(LocalHttpServer& server, const QString& version,
               const QList<std::pair<QString, QByteArray>>& files) const;

  static const QByteArray kControlFilePath;  // "/downloads/songlift/update/songlift4x.inf"
  // Where a file of version is served.
  static QByteArray filePath(const QString& version, const QString& path);

 private:
  QByteArray publicKey_;
  QByteArray secretKey_;
};
