#pragma once
// One running instance per user and application title. The first instance listens on a local
// socket named after both; a later start finds it there, asks it to come to the front and quits.
// An instance of another version has another title and runs beside it.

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

 signals:
  // A later start asked this instance to bring its window to the front.
  void showRequested();

 private:
  bool askRunningInstanceToShow();
  bool listen();
  void readRequest();

  QString key_;
  QLocalServer* server_ = nullptr;
};

// The key under which the instances of the current user and one application title meet.
QString singleInstanceKey(const QString& applicationTitle);
