#include "app/singleinstance.h"

#include <QLocalServer>
#include <QLocalSocket>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
const QByteArray kShowRequest("show\n");
constexpr int kConnectTimeoutMs = 1000;
constexpr int kWriteTimeoutMs = 1000;

// The kernel drops an abstract socket name with its last holder, so a crashed instance leaves
// nothing behind that could block or mislead the next start.
#ifdef Q_OS_LINUX
constexpr auto kServerOptions = QLocalServer::AbstractNamespaceOption;
constexpr auto kSocketOptions = QLocalSocket::AbstractNamespaceOption;
#else
constexpr auto kServerOptions = QLocalServer::UserAccessOption;
constexpr auto kSocketOptions = QLocalSocket::NoOptions;
#endif

QString currentUser() {
#ifdef Q_OS_UNIX
  return QString::number(::getuid());
#else
  return qEnvironmentVariable("USERNAME");
#endif
}
}  // namespace

QString singleInstanceKey(const QString& applicationTitle) {
  QString key = applicationTitle + QLatin1Char('-') + currentUser();
  // Socket and pipe names are file names on some systems; keep to characters every system takes.
  for (QChar& c : key) {
    const bool plain =
        (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
        (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('-');
    if (!plain) c = QLatin1Char('_');
  }
  return key;
}

SingleInstance::SingleInstance(QString key, QObject* parent) : QObject(parent), key_(std::move(key)) {}

SingleInstance::~SingleInstance() {
  if (server_) server_->close();
}

bool SingleInstance::anotherInstanceRunning() {
  if (server_) return false;
  if (askRunningInstanceToShow()) return true;
  if (listen()) return false;
  // Another start may have taken the name between our two attempts: it is the earlier instance.
  if (askRunningInstanceToShow()) return true;
#ifndef Q_OS_LINUX
  // A socket file left behind by an instance that crashed: nobody answers on it, so reclaim it.
  QLocalServer::removeServer(key_);
  listen();
#endif
  return false;
}

bool SingleInstance::askRunningInstanceToShow() {
  QLocalSocket socket;
  socket.setSocketOptions(kSocketOptions);
  socket.connectToServer(key_);
  if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
  socket.write(kShowRequest);
  socket.waitForBytesWritten(kWriteTimeoutMs);
  socket.disconnectFromServer();
  return true;
}

bool SingleInstance::listen() {
  auto* server = new QLocalServer(this);
  server->setSocketOptions(kServerOptions);
  if (!server->listen(key_)) {
    delete server;
    return false;
  }
  server_ = server;
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::readRequest);
  return true;
}

void SingleInstance::readRequest() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    const auto check = [this, socket] {
      if (!socket->canReadLine()) {
        // A request is one short line; anything longer is not one of ours.
        if (socket->bytesAvailable() > kShowRequest.size()) socket->abort();
        return;
      }
      if (socket->readLine() == kShowRequest) emit showRequested();
      socket->disconnectFromServer();
    };
    connect(socket, &QLocalSocket::readyRead, socket, check);
    check();
  }
}
