#pragma once
// A small HTTP server on 127.0.0.1 for tests: answers GET requests with the responses the test has
// put under each path, 404 for anything else, and records every request it was sent. A response can
// be paced like a misbehaving server's: trickled out in small pieces, or stalled part way with the
// connection left open.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QUrl>

class LocalHttpServer : public QObject {
  Q_OBJECT
 public:
  struct Request {
    QByteArray path;
    QByteArray userAgent;
  };

  // Listens on a free port of 127.0.0.1; check isListening().
  LocalHttpServer();
  bool isListening() const { return server_.isListening(); }
  // "http://127.0.0.1:<port>"
  QString address() const;

  void setFile(const QByteArray& path, const QByteArray& body);
  // Answers path with "302 Found" and a Location header.
  void setRedirect(const QByteArray& path, const QByteArray& location);
  void remove(const QByteArray& path);

  // How the body of a 200 response goes out: chunkBytes every intervalMs (0: all at once), and after
  // stallAfter bytes (-1: never) nothing more, the connection staying open until the server goes.
  struct Pace {
    qsizetype chunkBytes = 0;
    int intervalMs = 0;
    qsizetype stallAfter = -1;
  };
  void setPace(const QByteArray& path, const Pace& pace) { paces_[path] = pace; }
  const QList<Request>& requests() const { return requests_; }

 private:
  struct Response {
    int status = 200;
    QByteArray body;
    QByteArray location;
  };
  void serve(QTcpSocket* socket);
  void sendPaced(QTcpSocket* socket, const QByteArray& body, const Pace& pace);

  QTcpServer server_;
  QHash<QByteArray, Response> responses_;
  QList<Request> requests_;
  QHash<QByteArray, Pace> paces_;
};
