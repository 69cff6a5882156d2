/*
 * Serves canned HTTP answers over loopback sockets. Each accepted socket feeds serve(), which
 * gathers bytes until the header block is complete, records the request and answers from the
 * response table. A paced 200 body is handed to sendPaced, which writes it out in timed chunks.
 * Sockets are children of the server and delete themselves once disconnected, so a stalled
 * connection lasts until the server is destroyed.
 */
#include "support/localhttpserver.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

LocalHttpServer::LocalHttpServer() {
  // Port 0 asks the system for any free port, which serverPort() then reports; a failure here
  // shows only through isListening().
  server_.listen(QHostAddress::LocalHost, 0);
  connect(&server_, &QTcpServer::newConnection, this, [this] {
    // Several connections can be pending on one signal, so all of them are taken; parenting each
    // socket ties its lifetime to the server.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      socket->setParent(this);
      connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
      connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
  });
}

QString LocalHttpServer::address() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

void LocalHttpServer::setFile(const QByteArray& path, const QByteArray& body) { responses_[path] = {200, body, {}}; }

void LocalHttpServer::setRedirect(const QByteArray& path, const QByteArray& location) {
  responses_[path] = {302, {}, location};
}

void LocalHttpServer::remove(const QByteArray& path) { responses_.remove(path); }

void LocalHttpServer::serve(QTcpSocket* socket) {
  // The request is complete once its headers end; GET requests carry no body.
  const QByteArray received = socket->property("received").toByteArray() + socket->readAll();
  if (!received.contains("\r\n\r\n")) {
    socket->setProperty("received", received);
    return;
  }
  // Anything received after the blank line is dropped along with the buffer.
  socket->setProperty("received", QByteArray());
  const QList<QByteArray> lines = received.left(received.indexOf("\r\n\r\n")).split('\n');
  const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
  // The path is the raw request target, so a query string must match the registered key byte for
  // byte.
  Request request{requestLine.value(1), {}};
  for (const QByteArray& line : lines.mid(1))
    if (line.toLower().startsWith("user-agent:")) request.userAgent = line.mid(11).trimmed();
  // Recorded before answering, so 404s and non-GET requests show up in requests() too.
  requests_.append(request);

  const auto it = responses_.constFind(request.path);
  QByteArray answer;
  if (requestLine.value(0) != "GET" || it == responses_.cend()) {
    answer = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  } else if (it->status == 302) {
    answer = "HTTP/1.1 302 Found\r\nLocation: " + it->location + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  } else {
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                            QByteArray::number(it->body.size()) + "\r\nConnection: close\r\n\r\n";
    // Pacing applies only to 200 answers; the header still goes out whole at once.
    if (const auto pace = paces_.constFind(request.path); pace != paces_.cend()) {
      socket->write(head);
      return sendPaced(socket, it->body, *pace);
    }
    answer = head + it->body;
  }
  socket->write(answer);
  socket->disconnectFromHost();
}

void LocalHttpServer::sendPaced(QTcpSocket* socket, const QByteArray& body, const Pace& pace) {
  // With stallAfter 4 and a 10-byte body, allowed holds 4 bytes and stalls is true; with
  // chunkBytes 0 those 4 bytes go out in the first call.
  const QByteArray allowed = pace.stallAfter < 0 ? body : body.left(pace.stallAfter);
  const bool stalls = allowed.size() < body.size();
  const qsizetype chunk = pace.chunkBytes > 0 ? pace.chunkBytes : allowed.size();
  auto* timer = new QTimer(socket);
  // Shared so that every copy of the lambda, one per timeout, advances the same counter; the timer
  // is a child of the socket and dies with it.
  auto sent = std::make_shared<qsizetype>(0);
  const auto sendNext = [socket, timer, allowed, stalls, chunk, sent] {
    if (*sent < allowed.size()) {
      socket->write(allowed.mid(*sent, chunk));
      *sent += chunk;
    }
    if (*sent >= allowed.size()) {
      timer->stop();
      // A stalled answer keeps its connection open and says nothing more.
      if (!stalls) socket->disconnectFromHost();
    }
  };
  connect(timer, &QTimer::timeout, socket, sendNext);
  // The first chunk goes out at once, and the timer starts only if bytes remain. With intervalMs 0
  // the rest follows on each pass of the event loop.
  sendNext();
  if (*sent < allowed.size()) timer->start(pace.intervalMs);
}
