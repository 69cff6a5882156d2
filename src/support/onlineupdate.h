#pragma once
// The online update's work, without a window: fetch the signed control file from the maker's
// server, tell whether it offers a newer version, and install that version. An install downloads
// every file into a temporary folder and checks each one before any program file is touched, so a
// refused update changes nothing. The wizard drives it and shows its texts.
//
// A server may be slow or hostile: the check and each download have an overall deadline and must
// keep up a minimum rate, each is cut off at once when it sends more than it may, downloads go
// straight to their temporary files, and every step can be cancelled.

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVersionNumber>
#include <functional>
#include <memory>

#include "support/updatecontrolfile.h"

class Catalogue;
class QFile;
class QNetworkReply;
class QTemporaryDir;

// The control file's address under a server address such as "https://songlift.example.org".
QUrl updateControlFileUrl(const QString& serverAddress);

// When a transfer is given up.
struct UpdateLimits {
  // The check (control file and signature together) must be done within this.
  qint64 checkDeadlineMs = 60000;
  // A download must be done within this, plus the time its size takes at the minimum rate.
  qint64 downloadDeadlineMs = 60000;
  // After the first rateGraceMs, a transfer must have come in at least this fast on average.
  qint64 minimumBytesPerSecond = 4096;
  qint64 rateGraceMs = 20000;
  // A transfer during which nothing comes in for this long is given up.
  int silenceMs = 30000;
};

class OnlineUpdate : public QObject {
  Q_OBJECT
 public:
  enum class State { Idle, Checking, UpToDate, Available, Installing, Installed, Failed };

  // publicKey: the Ed25519 key the control file's signature must verify with. installedVersion:
  // the version running now. programFolder: the folder whose files an install replaces.
  OnlineUpdate(const Catalogue& catalogue, QUrl controlFileUrl, QByteArray publicKey, QVersionNumber installedVersion,
               QString programFolder, QObject* parent = nullptr);
  ~OnlineUpdate() override;

  void setLimits(const UpdateLimits& limits) { limits_ = limits; }

  // Fetches and checks the control file; ends in UpToDate, Available or Failed and emits finished().
  void check();
  // After a check that found a newer version: downloads, checks and installs it; ends in Installed or
  // Failed and emits finished().
  void install();
  // Stops the running check or install: the transfer is broken off, files already replaced are put
  // back, and the step ends in Failed with finished(). Does nothing when no step runs.
  void cancel();
  bool isRunning() const { return state_ == State::Checking || state_ == State::Installing; }

  State state() const { return state_; }
  // What the wizard shows for the present state.
  const QString& message() const { return message_; }
  const UpdateControlFile& offered() const { return offered_; }

 signals:
  // Bytes of the present download so far and in all; text names the step.
  void progress(qint64 done, qint64 total, const QString& text);
  void finished();

 private:
  // Why a transfer was cut off by this side; all empty when it was not.
  struct Refusal {
    bool tooLarge = false;
    bool timedOut = false;     // past its deadline, below the minimum rate, or silent too long
    bool cancelled = false;    // the user cancelled
    bool writeFailed = false;  // the temporary file could not take the bytes
    QString redirect;          // the message for a refused redirect
  };
  using Done = std::function<void(QNetworkReply* reply, const QByteArray& body, const Refusal& refusal)>;
  // Gets url with at most maxBytes of body, given up after deadlineMs (counted from startedMs of
  // step_) or below the minimum rate; a redirect leaving the host or HTTPS is refused. The body
  // goes to sink when one is given (done then gets no body), else it is collected for done.
  void get(const QUrl& url, qint64 maxBytes, qint64 deadlineMs, QFile* sink, Done done);
  void onControlFile(const QByteArray& controlBytes, QNetworkReply* signatureReply, const QByteArray& signature);
  void downloadNext(qsizetype index);
  void finishInstall();
  void fail(const QString& reason);
  QString refusalText(const Refusal& refusal, const QString& timedOutText) const;

  const Catalogue& catalogue_;
  QUrl controlFileUrl_;
  QByteArray publicKey_;
  QVersionNumber installedVersion_;
  QString programFolder_;
  QNetworkAccessManager network_;
  UpdateLimits limits_;
  // The transfer under way, for cancel().
  QPointer<QNetworkReply> current_;
  bool cancelRequested_ = false;
  State state_ = State::Idle;
  QString message_;
  UpdateControlFile offered_;
  std::unique_ptr<QTemporaryDir> workFolder_;
  qint64 downloadedBytes_ = 0;
  qint64 totalBytes_ = 0;
};
