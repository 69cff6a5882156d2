#pragma once
// The online update's work, without a window: fetch the signed control file from the maker's
// server, tell whether it offers a newer version, and install that version. An install downloads
// every file into a temporary folder and checks each one before any program file is touched, so a
// refused update changes nothing. The wizard drives it and shows its texts.

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVersionNumber>
#include <functional>
#include <memory>

#include "support/updatecontrolfile.h"

class Catalogue;
class QNetworkReply;
class QTemporaryDir;

// The control file's address under a server address such as "https://songlift.example.org".
QUrl updateControlFileUrl(const QString& serverAddress);

class OnlineUpdate : public QObject {
  Q_OBJECT
 public:
  enum class State { Idle, Checking, UpToDate, Available, Installing, Installed, Failed };

  // publicKey: the Ed25519 key the control file's signature must verify with. installedVersion:
  // the version running now. programFolder: the folder whose files an install replaces.
  OnlineUpdate(const Catalogue& catalogue, QUrl controlFileUrl, QByteArray publicKey, QVersionNumber installedVersion,
               QString programFolder, QObject* parent = nullptr);
  ~OnlineUpdate() override;

  // Fetches and checks the control file; ends in UpToDate, Available or Failed and emits finished().
  void check();
  // After a check that found a newer version: downloads, checks and installs it; ends in Installed or
  // Failed and emits finished().
  void install();

  State state() const { return state_; }
  // What the wizard shows for the present state.
  const QString& message() const { return message_; }
  const UpdateControlFile& offered() const { return offered_; }

 signals:
  // Bytes of the present download so far and in all; text names the step.
  void progress(qint64 done, qint64 total, const QString& text);
  void finished();

 private:
  // Why a download was cut off by this side; both empty when it was not.
  struct Refusal {
    bool tooLarge = false;
    QString redirect;  // the message for a refused redirect
  };
  using Done = std::function<void(QNetworkReply* reply, const QByteArray& body, const Refusal& refusal)>;
  // Gets url with at most maxBytes of body; a redirect leaving the host or HTTPS is refused.
  void get(const QUrl& url, qint64 maxBytes, Done done);
  void onControlFile(const QByteArray& controlBytes, QNetworkReply* signatureReply, const QByteArray& signature);
  void downloadNext(qsizetype index);
  void finishInstall();
  void fail(const QString& reason);

  const Catalogue& catalogue_;
  QUrl controlFileUrl_;
  QByteArray publicKey_;
  QVersionNumber installedVersion_;
  QString programFolder_;
  QNetworkAccessManager network_;
  State state_ = State::Idle;
  QString message_;
  UpdateControlFile offered_;
  std::unique_ptr<QTemporaryDir> workFolder_;
  qint64 downloadedBytes_ = 0;
  qint64 totalBytes_ = 0;
};
