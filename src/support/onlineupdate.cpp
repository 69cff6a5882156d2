/*
 * Checks a server for a newer signed version and installs it, stepping from one network reply's
 * callback to the next. check() fetches the control file and then its signature through get(), and
 * onControlFile() ends the check in UpToDate, Available or Failed. install() stages each file in
 * turn through downloadNext() and then replaces the program files in finishInstall(). get()
 * enforces each transfer's size cap, deadline, minimum rate and redirect rule, and reports what it
 * cut off in a Refusal. current_ and cancelRequested_ let cancel() break off the running step, and
 * most failures end in fail().
 */
#include "support/onlineupdate.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>

#include "core/appinfo.h"
#include "core/catalogue.h"
#include "support/updatefiles.h"

namespace {
const QLatin1String kControlFilePath("/downloads/songlift/update/songlift4x.inf");
const QLatin1String kSignatureSuffix(".sig");
const QByteArray kUserAgent("TWebUpdate");
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");
// The control file may have at most 1 << 20 = 1048576 bytes and its signature 1 << 10 = 1024
// bytes; more is cut off as too large.
constexpr qint64 kMaxControlFileBytes = 1 << 20;
constexpr qint64 kMaxSignatureBytes = 1 << 10;
// How much of a transfer is read at a time, and the most the reply holds unread.
constexpr qint64 kReadBufferBytes = 256 * 1024;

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
  // Example: "bin/my file?.dll" becomes "bin/my%20file%3F.dll"; the slashes survive because the
  // path is split before encoding.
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

void OnlineUpdate::get(const QUrl& url, qint64 maxBytes, qint64 deadlineMs, QFile* sink, Done done) {
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::UserAgentHeader, kUserAgent);
  // Under this policy Qt follows a redirect only once redirectAllowed() is emitted on the reply,
  // which the handler below does just for isAllowedRedirect targets.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
  request.setTransferTimeout(limits_.silenceMs);
  QNetworkReply* reply = network_.get(request);
  current_ = reply;
  // What is not read yet waits in the reply; read as it comes, it never gathers there.
  reply->setReadBufferSize(kReadBufferBytes);
  auto refusal = std::make_shared<Refusal>();
  auto body = std::make_shared<QByteArray>();
  auto received = std::make_shared<qint64>(0);
  const auto refuse = [reply](bool& reason) {
    if (reason) return;
    reason = true;
    reply->abort();
  };
  connect(reply, &QNetworkReply::redirected, this, [this, reply, url, refusal](const QUrl& target) {
    if (isAllowedRedirect(url, target)) {
      emit reply->redirectAllowed();
      return;
    }
    refusal->redirect = catalogue_.format(Msg::UpdateRedirectRefused, {target.toDisplayString()});
    // The abort ends the reply with an error; the non-empty redirect text keeps the finished
    // handler from taking it for a timeout.
    reply->abort();
  });
  // The control file says how big each file is; a server sending more is cut off at once.
  const auto drain = [reply, maxBytes, sink, refusal, body, received, refuse] {
    while (reply->bytesAvailable() > 0 && !refusal->tooLarge && !refusal->writeFailed) {
      const QByteArray chunk = reply->read(kReadBufferBytes);
      *received += chunk.size();
      // The count includes the chunk just read. A file declared as 1000 bytes is refused on the
      // chunk that takes the total past 1000, and the loop stops at once on either refusal.
      if (*received > maxBytes) return refuse(refusal->tooLarge);
      if (!sink) {
        *body += chunk;
      } else if (sink->write(chunk) != chunk.size()) {
        return refuse(refusal->writeFailed);
      }
    }
  };
  connect(reply, &QIODevice::readyRead, this, drain);
  // Silence is the reply's own transfer timeout; a trickle is caught here by the clock.
  auto* watch = new QTimer(reply);
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  connect(watch, &QTimer::timeout, this, [this, clock, deadlineMs, received, refusal, refuse] {
    const qint64 elapsed = clock->elapsed();
    const bool pastDeadline = elapsed > deadlineMs;
    // Example with the defaults: at 20500 ms with 40000 bytes received, 40000 * 1000 / 20500 =
    // 1951 bytes per second, below 4096, so the transfer is refused as timed out.
    const bool tooSlow = elapsed > limits_.rateGraceMs && *received * 1000 / elapsed < limits_.minimumBytesPerSecond;
    if (pastDeadline || tooSlow) refuse(refusal->timedOut);
  });
  // The clock is checked every quarter of the grace period, kept between 10 ms and 1 s. The
  // default grace of 20000 ms gives 5000, which is clamped to 1000 ms.
  watch->start(std::clamp<qint64>(limits_.rateGraceMs / 4, 10, 1000));
  connect(reply, &QNetworkReply::finished, this, [this, reply, watch, refusal, body, drain, done = std::move(done)] {
    watch->stop();
    // Bytes that arrived after the last readyRead are read here, so they also count against
    // maxBytes and reach the sink.
    drain();
    reply->deleteLater();
    if (current_ == reply) current_ = nullptr;
    // A cancel shows up only as an aborted reply, so it is recognised by the flag rather than by
    // the error code.
    if (cancelRequested_) refusal->cancelled = true;
    // The reply's own transfer timeout ends it as cancelled; this side cancelled nothing then.
    const QNetworkReply::NetworkError error = reply->error();
    if (!refusal->cancelled && !refusal->tooLarge && !refusal->writeFailed && refusal->redirect.isEmpty() &&
        (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError))
      refusal->timedOut = true;
    // The reply is only scheduled for deletion, so done can still read its error. The body is
    // handed on only when the reply ended without error.
    done(reply, error == QNetworkReply::NoError ? *body : QByteArray(), *refusal);
  });
}

void OnlineUpdate::cancel() {
  if (!isRunning()) return;
  cancelRequested_ = true;
  // When no transfer is running, as while files are being replaced, only the flag stops the step:
  // downloadNext and finishInstall's keepGoing look for it.
  if (current_) current_->abort();
}

// The reason a transfer failed, when this side cut it off; empty when the server's error stands.
QString OnlineUpdate::refusalText(const Refusal& refusal, const QString& timedOutText) const {
  // A cancel outranks a refused redirect, which outranks a timeout. A size or write refusal gives
  // an empty text, so the caller picks its own message.
  if (refusal.cancelled) return catalogue_.text(Msg::UpdateCancelled);
  if (!refusal.redirect.isEmpty()) return refusal.redirect;
  if (refusal.timedOut) return timedOutText;
  return {};
}

void OnlineUpdate::fail(const QString& reason) {
  state_ = State::Failed;
  message_ = reason + QStringLiteral("\r\n\r\n") + catalogue_.text(Msg::UpdateNothingChanged);
  // Resetting the work folder deletes it and the staged downloads it holds; clearing
  // cancelRequested_ lets the next step start fresh.
  workFolder_.reset();
  cancelRequested_ = false;
  emit finished();
}

void OnlineUpdate::check() {
  state_ = State::Checking;
  cancelRequested_ = false;
  message_ = catalogue_.text(Msg::UpdateChecking);
  offered_ = {};
  emit progress(0, 0, message_);
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  const QString timedOut = catalogue_.text(Msg::UpdateCheckTimedOut);
  get(controlFileUrl_, kMaxControlFileBytes, limits_.checkDeadlineMs, nullptr,
      [this, clock, timedOut](QNetworkReply* reply, const QByteArray& body, const Refusal& refusal) {
        // Checked in this order: this side's refusal, then an oversized control file reported as
        // damaged, then the server's own error.
        if (const QString refused = refusalText(refusal, timedOut); !refused.isEmpty()) return fail(refused);
        if (refusal.tooLarge) return fail(catalogue_.text(Msg::UpdateControlFileDamaged));
        if (reply->error() != QNetworkReply::NoError)
          return fail(catalogue_.format(Msg::UpdateServerUnreachable, {reply->errorString()}));
        QUrl signatureUrl = controlFileUrl_;
        signatureUrl.setPath(controlFileUrl_.path() + kSignatureSuffix);
        // The signature shares the check's deadline with the control file.
        get(signatureUrl, kMaxSignatureBytes, std::max<qint64>(0, limits_.checkDeadlineMs - clock->elapsed()), nullptr,
            [this, body, timedOut](QNetworkReply* signatureReply, const QByteArray& signature,
                                   const Refusal& signatureRefusal) {
              if (const QString refused = refusalText(signatureRefusal, timedOut); !refused.isEmpty())
                return fail(refused);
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
  // An equal version counts as up to date; only a strictly greater one is offered.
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
  // Works only right after a check that found a newer version; in any other state the call does
  // nothing.
  if (state_ != State::Available) return;
  state_ = State::Installing;
  cancelRequested_ = false;
  workFolder_ = std::make_unique<QTemporaryDir>();
  if (!workFolder_->isValid() || !QDir(workFolder_->path()).mkpath(QStringLiteral("download")))
    return fail(catalogue_.text(Msg::UpdateNoTemporaryFolder));
  downloadedBytes_ = 0;
  downloadNext(0);
}

void OnlineUpdate::downloadNext(qsizetype index) {
  // This is where a cancel between two downloads is seen, before the next transfer starts.
  if (cancelRequested_) return fail(catalogue_.text(Msg::UpdateCancelled));
  if (index == offered_.files.size()) return finishInstall();
  const UpdateFile& file = offered_.files.at(index);
  message_ = catalogue_.format(Msg::UpdateDownloading, {file.path});
  emit progress(downloadedBytes_, totalBytes_, message_);
  // The files of a version lie in a folder named after it, beside the control file.
  const QUrl url =
      controlFileUrl_.resolved(QUrl(offered_.version.toString() + QLatin1Char('/') + encodedPath(file.path)));
  // Staged under its index, so that no name from the server shapes a path in the work folder. The
  // bytes go there as they come; the download is never held in memory whole.
  const QString staged = QDir(workFolder_->path()).filePath(QStringLiteral("download/%1").arg(index));
  auto out = std::make_shared<QFile>(staged);
  if (!out->open(QIODevice::WriteOnly)) return fail(catalogue_.text(Msg::UpdateNoTemporaryFolder));
  const qint64 deadline =
      limits_.downloadDeadlineMs + file.size * 1000 / std::max<qint64>(1, limits_.minimumBytesPerSecond);
  get(url, file.size, deadline, out.get(),
      [this, index, out, staged](QNetworkReply* reply, const QByteArray&, const Refusal& refusal) {
        const UpdateFile& file = offered_.files.at(index);
        // The file is flushed and checked before it is closed, so a failed write is caught here as
        // well as in get().
        const bool written = out->flush() && out->error() == QFileDevice::NoError && !refusal.writeFailed;
        out->close();
        if (const QString refused = refusalText(refusal, catalogue_.format(Msg::UpdateDownloadTimedOut, {file.path}));
            !refused.isEmpty())
          return fail(refused);
        if (refusal.tooLarge) return fail(catalogue_.format(Msg::UpdateWrongSize, {file.path}));
        if (!written) return fail(catalogue_.text(Msg::UpdateNoTemporaryFolder));
        if (reply->error() != QNetworkReply::NoError)
          return fail(catalogue_.format(Msg::UpdateDownloadFailed, {file.path, reply->errorString()}));
        // checkStagedFile judges the staged file. Ok moves on to the next file; any other outcome
        // fails the install before finishInstall is reached.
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
        // The declared size is added rather than the bytes received, so after the last file
        // downloadedBytes_ equals totalBytes_.
        downloadedBytes_ += file.size;
        downloadNext(index + 1);
      });
  // Progress within the file, so that a large one moves the bar as it comes in.
  if (current_) {
    connect(current_, &QNetworkReply::downloadProgress, this,
            [this](qint64 received, qint64) { emit progress(downloadedBytes_ + received, totalBytes_, message_); });
  }
}

void OnlineUpdate::finishInstall() {
  message_ = catalogue_.text(Msg::UpdateInstalling);
  emit progress(totalBytes_, totalBytes_, message_);
  QList<StagedFile> staged;
  const QDir work(workFolder_->path());
  for (qsizetype i = 0; i < offered_.files.size(); ++i)
    staged.append({offered_.files.at(i), work.filePath(QStringLiteral("download/%1").arg(i))});
  // Thousands of files take a while: the window shows how far it got, stays responsive, and a cancel
  // puts back what was replaced.
  QElapsedTimer sincePump;
  sincePump.start();
  const auto keepGoing = [this, &sincePump](qsizetype done, qsizetype total) {
    constexpr qint64 kPumpIntervalMs = 50;
    // Window messages are processed only after at least 50 ms have passed, and always after the
    // last file, so the bar reaches its end.
    if (sincePump.elapsed() >= kPumpIntervalMs || done == total) {
      emit progress(done, total,
                    catalogue_.format(Msg::UpdateReplacing, {QString::number(done), QString::number(total)}));
      QCoreApplication::processEvents();
      sincePump.start();
    }
    // Returning false tells replaceProgramFiles to stop. cancel() can still set the flag because
    // state_ stays Installing meanwhile.
    return !cancelRequested_;
  };
  const ReplaceResult result =
      replaceProgramFiles(programFolder_, staged, work.filePath(QStringLiteral("backup")), keepGoing);
  // A cancel that left no file unrestored ends through fail(). A cancel that did leave one goes on
  // to the ok test below.
  if (result.cancelled && result.notRestoredPath.isEmpty()) return fail(catalogue_.text(Msg::UpdateCancelled));
  if (!result.ok) {
    // The state is set here rather than through fail(), so this message lacks the text that
    // nothing was changed. The restore message names both the failed path and the unrestored one.
    state_ = State::Failed;
    message_ = result.notRestoredPath.isEmpty()
                   ? catalogue_.format(Msg::UpdateReplaceFailed, {result.failedPath})
                   : catalogue_.format(Msg::UpdateRestoreFailed, {result.failedPath, result.notRestoredPath});
    workFolder_.reset();
    cancelRequested_ = false;
    emit finished();
    return;
  }
  state_ = State::Installed;
  message_ = catalogue_.format(Msg::UpdateInstalled, {versionForDisplay(offered_.version)});
  workFolder_.reset();
  emit finished();
}
