#include "app/singleinstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
const QByteArray kShowRequest("show\n");
constexpr int kConnectTimeoutMs = 1000;
constexpr int kWriteTimeoutMs = 1000;

// The session's own runtime folder, where the socket lives on a desktop; empty without one.
QString sessionRuntimeFolder() {
#ifdef Q_OS_UNIX
  const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!folder.isEmpty() && QFileInfo(folder).isAbsolute() && QFileInfo(folder).isDir()) return folder;
#endif
  return {};
}

// The display the window opens on, so that two sessions of one user (or two displays of one session)
// each have their window: a start on another display must not raise a window nobody there sees.
QString currentDisplay() {
  QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
  if (display.isEmpty()) display = qEnvironmentVariable("DISPLAY");
  return display;
}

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
  const QString display = currentDisplay();
  if (!display.isEmpty()) key += QLatin1Char('-') + display;
  // Socket and pipe names are file names on some systems; keep to characters every system takes.
  for (QChar& c : key) {
    const bool plain =
        (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
        (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('-');
    if (!plain) c = QLatin1Char('_');
  }
  return key;
}

SingleInstance::SingleInstance(QString key, QObject* parent) : QObject(parent), key_(std::move(key)) {
  const QString folder = sessionRuntimeFolder();
  if (!folder.isEmpty()) {
    serverName_ = QDir(folder).filePath(key_);
  } else {
    serverName_ = key_;
#ifdef Q_OS_LINUX
    // Without a runtime folder: an abstract name, which the kernel drops with its last holder.
    abstract_ = true;
#endif
  }
}

SingleInstance::~SingleInstance() {
  if (server_) server_->close();
}

bool SingleInstance::anotherInstanceRunning() {
  if (server_) return false;
  if (askRunningInstanceToShow()) return true;
  if (listen()) return false;
  // Another start may have taken the name between our two attempts: it is the earlier instance.
  if (askRunningInstanceToShow()) return true;
  if (!abstract_) {
    // A socket file left behind by an instance that crashed: nobody answers on it, so reclaim it.
    QLocalServer::removeServer(serverName_);
    listen();
  }
  return false;
}

bool SingleInstance::askRunningInstanceToShow() {
  QLocalSocket socket;
  if (abstract_) socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
  socket.connectToServer(serverName_);
  if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
  socket.write(kShowRequest);
  socket.waitForBytesWritten(kWriteTimeoutMs);
  socket.disconnectFromServer();
  return true;
}

bool SingleInstance::listen() {
  auto* server = new QLocalServer(this);
  server->setSocketOptions(abstract_ ? QLocalServer::AbstractNamespaceOption : QLocalServer::UserAccessOption);
  if (!server->listen(serverName_)) {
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
