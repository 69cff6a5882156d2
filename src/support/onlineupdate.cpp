#include "support/onlineupdate.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>

#include "core/appinfo.h"
#include "core/catalogue.h"
#include "support/updatefiles.h"

namespace {
const QLatin1String kControlFilePath("/downloads/songlift/update/songlift4x.inf");
const QLatin1String kSignatureSuffix(".sig");
const QByteArray kUserAgent("TWebUpdate");
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");
constexpr qint64 kMaxControlFileBytes = 1 << 20;
constexpr qint64 kMaxSignatureBytes = 1 << 10;
constexpr int kTransferTimeoutMs = 30000;

// "4.3.0.0" is shown as "4.3", as the program shows its own version.
QString versionForDisplay(const QVersionNumber& version) {
  QList<int> parts = version.segments();
  if (parts.size() > 4) return version.toString();
  while (parts.size() < 4) parts.append(0);
  return shortenVersion(QVersionNumber(parts).toString());
}

// Each folder name is percent-encoded, so a name cannot turn into a query or another host.
QString encodedPath(const QString& path) {
  QStringList parts;
  for (const QString& part : path.split(QLatin1Char('/'))) parts << QString::fromLatin1(QUrl::toPercentEncoding(part));
  return parts.join(QLatin1Char('/'));
}

bool isAllowedRedirect(const QUrl& from, const QUrl& to) {
  return to.scheme() == QLatin1String("https") && to.host().compare(from.host(), Qt::CaseInsensitive) == 0;
}
}  // namespace

QUrl updateControlFileUrl(const QString& serverAddress) {
  QString address = serverAddress.trimmed();
  while (address.endsWith(QLatin1Char('/'))) address.chop(1);
  return QUrl(address + kControlFilePath);
}

OnlineUpdate::OnlineUpdate(const Catalogue& catalogue, QUrl controlFileUrl, QByteArray publicKey,
                           QVersionNumber installedVersion, QString programFolder, QObject* parent)
    : QObject(parent),
      catalogue_(catalogue),
      controlFileUrl_(std::move(controlFileUrl)),
      publicKey_(std::move(publicKey)),
      installedVersion_(std::move(installedVersion)),
      programFolder_(std::move(programFolder)) {}

OnlineUpdate::~OnlineUpdate() {
  // The manager aborts its replies as it goes; their handlers must not run into a half-destroyed update.
  for (QNetworkReply* reply : network_.findChildren<QNetworkReply*>()) {
    reply->disconnect(this);
    reply->abort();
  }
}

void OnlineUpdate::get(const QUrl& url, qint64 maxBytes, Done done) {
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::UserAgentHeader, kUserAgent);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
  request.setTransferTimeout(kTransferTimeoutMs);
  QNetworkReply* reply = network_.get(request);
  auto refusal = std::make_shared<Refusal>();
  connect(reply, &QNetworkReply::redirected, this, [this, reply, url, refusal](const QUrl& target) {
    if (isAllowedRedirect(url, target)) {
      emit reply->redirectAllowed();
      return;
    }
    refusal->redirect = catalogue_.format(Msg::UpdateRedirectRefused, {target.toDisplayString()});
    reply->abort();
  });
  // The control file says how big each file is; a server sending more is cut off at once.
  connect(reply, &QNetworkReply::downloadProgress, this, [reply, maxBytes, refusal](qint64 received, qint64) {
    if (received > maxBytes && !refusal->tooLarge) {
      refusal->tooLarge = true;
      reply->abort();
    }
  });
  connect(reply, &QNetworkReply::finished, this, [reply, refusal, done = std::move(done)] {
    reply->deleteLater();
    done(reply, reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray(), *refusal);
  });
}

void OnlineUpdate::fail(const QString& reason) {
  state_ = State::Failed;
  message_ = reason + QStringLiteral("\r\n\r\n") + catalogue_.text(Msg::UpdateNothingChanged);
  workFolder_.reset();
  emit finished();
}

void OnlineUpdate::check() {
  state_ = State::Checking;
  message_ = catalogue_.text(Msg::UpdateChecking);
  offered_ = {};
  emit progress(0, 0, message_);
  get(controlFileUrl_, kMaxControlFileBytes,
      [this](QNetworkReply* reply, const QByteArray& body, const Refusal& refusal) {
        if (!refusal.redirect.isEmpty()) return fail(refusal.redirect);
        if (refusal.tooLarge) return fail(catalogue_.text(Msg::UpdateControlFileDamaged));
        if (reply->error() != QNetworkReply::NoError)
          return fail(catalogue_.format(Msg::UpdateServerUnreachable, {reply->errorString()}));
        QUrl signatureUrl = controlFileUrl_;
        signatureUrl.setPath(controlFileUrl_.path() + kSignatureSuffix);
        get(signatureUrl, kMaxSignatureBytes,
            [this, body](QNetworkReply* signatureReply, const QByteArray& signature, const Refusal& signatureRefusal) {
              if (!signatureRefusal.redirect.isEmpty()) return fail(signatureRefusal.redirect);
              if (signatureRefusal.tooLarge) return fail(catalogue_.text(Msg::UpdateBadSignature));
              onControlFile(body, signatureReply, signature);
            });
      });
}

void OnlineUpdate::onControlFile(const QByteArray& controlBytes, QNetworkReply* signatureReply,
                                 const QByteArray& signature) {
  const QNetworkReply::NetworkError error = signatureReply->error();
  // A server that has the control file but no signature beside it offers an unsigned update.
  if (error != QNetworkReply::NoError && error != QNetworkReply::ContentNotFoundError)
    return fail(catalogue_.format(Msg::UpdateServerUnreachable, {signatureReply->errorString()}));
  const ControlFileResult read = readSignedControlFile(controlBytes, signature, publicKey_);
  switch (read.status) {
    case ControlFileResult::Status::NotSigned:
      return fail(catalogue_.text(Msg::UpdateNotSigned));
    case ControlFileResult::Status::BadSignature:
      return fail(catalogue_.text(Msg::UpdateBadSignature));
    case ControlFileResult::Status::Damaged:
      return fail(catalogue_.text(Msg::UpdateControlFileDamaged));
    case ControlFileResult::Status::UnsafePath:
      return fail(catalogue_.format(Msg::UpdateUnsafePath, {read.unsafePath}));
    case ControlFileResult::Status::Ok:
      break;
  }
  if (read.controlFile.version <= installedVersion_) {
    state_ = State::UpToDate;
    message_ = catalogue_.format(Msg::UpdateUpToDate, {versionForDisplay(installedVersion_)});
    emit finished();
    return;
  }
  offered_ = read.controlFile;
  totalBytes_ = 0;
  for (const UpdateFile& file : offered_.files) totalBytes_ += file.size;
  state_ = State::Available;
  message_ = catalogue_.format(Msg::UpdateAvailable,
                               {versionForDisplay(offered_.version), offered_.date.toString(kDateFormat),
                                QString::number(offered_.files.size()), QLocale().toString(totalBytes_)});
  emit finished();
}

void OnlineUpdate::install() {
  if (state_ != State::Available) return;
  state_ = State::Installing;
  workFolder_ = std::make_unique<QTemporaryDir>();
  if (!workFolder_->isValid() || !QDir(workFolder_->path()).mkpath(QStringLiteral("download")))
    return fail(catalogue_.text(Msg::UpdateNoTemporaryFolder));
  downloadedBytes_ = 0;
  downloadNext(0);
}

void OnlineUpdate::downloadNext(qsizetype index) {
  if (index == offered_.files.size()) return finishInstall();
  const UpdateFile& file = offered_.files.at(index);
  message_ = catalogue_.format(Msg::UpdateDownloading, {file.path});
  emit progress(downloadedBytes_, totalBytes_, message_);
  // The files of a version lie in a folder named after it, beside the control file.
  const QUrl url =
      controlFileUrl_.resolved(QUrl(offered_.version.toString() + QLatin1Char('/') + encodedPath(file.path)));
  get(url, file.size, [this, index](QNetworkReply* reply, const QByteArray& body, const Refusal& refusal) {
    const UpdateFile& file = offered_.files.at(index);
    if (!refusal.redirect.isEmpty()) return fail(refusal.redirect);
    if (refusal.tooLarge) return fail(catalogue_.format(Msg::UpdateWrongSize, {file.path}));
    if (reply->error() != QNetworkReply::NoError)
      return fail(catalogue_.format(Msg::UpdateDownloadFailed, {file.path, reply->errorString()}));
    // Staged under its index, so that no name from the server shapes a path in the work folder.
    const QString staged = QDir(workFolder_->path()).filePath(QStringLiteral("download/%1").arg(index));
    QFile out(staged);
    if (!out.open(QIODevice::WriteOnly) || out.write(body) != body.size() || !out.flush())
      return fail(catalogue_.text(Msg::UpdateNoTemporaryFolder));
    out.close();
    switch (checkStagedFile(staged, file)) {
      case StagedFileCheck::Ok:
        break;
      case StagedFileCheck::WrongSize:
        return fail(catalogue_.format(Msg::UpdateWrongSize, {file.path}));
      case StagedFileCheck::WrongChecksum:
        return fail(catalogue_.format(Msg::UpdateWrongChecksum, {file.path}));
      case StagedFileCheck::Unreadable:
        return fail(catalogue_.text(Msg::UpdateNoTemporaryFolder));
    }
    downloadedBytes_ += file.size;
    downloadNext(index + 1);
  });
}

void OnlineUpdate::finishInstall() {
  message_ = catalogue_.text(Msg::UpdateInstalling);
  emit progress(totalBytes_, totalBytes_, message_);
  QList<StagedFile> staged;
  const QDir work(workFolder_->path());
  for (qsizetype i = 0; i < offered_.files.size(); ++i)
    staged.append({offered_.files.at(i), work.filePath(QStringLiteral("download/%1").arg(i))});
  const ReplaceResult result = replaceProgramFiles(programFolder_, staged, work.filePath(QStringLiteral("backup")));
  if (!result.ok) {
    state_ = State::Failed;
    message_ = result.notRestoredPath.isEmpty()
                   ? catalogue_.format(Msg::UpdateReplaceFailed, {result.failedPath})
                   : catalogue_.format(Msg::UpdateRestoreFailed, {result.failedPath, result.notRestoredPath});
    workFolder_.reset();
    emit finished();
    return;
  }
  state_ = State::Installed;
  message_ = catalogue_.format(Msg::UpdateInstalled, {versionForDisplay(offered_.version)});
  workFolder_.reset();
  emit finished();
}
