#pragma once
// One running instance per desktop session, user and application title. The first instance listens
// on a local socket named after them, in the session's runtime folder ($XDG_RUNTIME_DIR) and with the
// display in its name; a later start in the same session finds it there, asks it to come to the
// front and quits. A start on another display or in another session opens a window of its own, and
// an instance of another version has another title and runs beside it.

#include <QObject>
#include <QString>

class QLocalServer;

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  explicit SingleInstance(QString key, QObject* parent = nullptr);
  ~SingleInstance() override;
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when an earlier instance answered under the key and has been asked to come to the front.
  // Otherwise this instance becomes the one that later starts find, and the result is false.
  bool anotherInstanceRunning();

  const QString& key() const { return key_; }
  // Where the instances meet: a socket file in the session's runtime folder, or, without one, an
  // abstract socket name (Linux) or the key itself.
  const QString& serverName() const { return serverName_; }
  bool abstractName() const { return abstract_; }

 signals:
  // A later start asked this instance to bring its window to the front.
  void showRequested();

 private:
  bool askRunningInstanceToShow();
  bool listen();
  void readRequest();

  QString key_;
  QString serverName_;
  bool abstract_ = false;
  QLocalServer* server_ = nullptr;
};

// The key under which the instances of the current user, display and one application title meet.
QString singleInstanceKey(const QString& applicationTitle);
