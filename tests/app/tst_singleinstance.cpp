#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include "app/singleinstance.h"

namespace {
// Each test run gets keys of its own, so parallel runs and a running program never meet.
QString uniqueKey(const char* name) {
  return singleInstanceKey(QLatin1String(name) + QUuid::createUuid().toString(QUuid::WithoutBraces));
}
}  // namespace

class TestSingleInstance : public QObject {
  Q_OBJECT

 private slots:
  void laterStartAsksTheFirstToShow() {
    const QString key = uniqueKey("Songlift 4.2 ");
    SingleInstance first(key);
    QSignalSpy shows(&first, &SingleInstance::showRequested);
    QVERIFY(!first.anotherInstanceRunning());

    SingleInstance second(key);
    QVERIFY(second.anotherInstanceRunning());
    QTRY_COMPARE(shows.size(), 1);

    SingleInstance third(key);
    QVERIFY(third.anotherInstanceRunning());
    QTRY_COMPARE(shows.size(), 2);
  }

  void otherTitlesRunBesideEachOther() {
    SingleInstance current(uniqueKey("Songlift 4.2 "));
    SingleInstance older(uniqueKey("Songlift 4.0 "));
    QVERIFY(!current.anotherInstanceRunning());
    QVERIFY(!older.anotherInstanceRunning());
  }

  void nameIsFreeAgainAfterShutdown() {
    const QString key = uniqueKey("Songlift 4.2 ");
    {
      SingleInstance first(key);
      QVERIFY(!first.anotherInstanceRunning());
    }
    SingleInstance next(key);
    QVERIFY(!next.anotherInstanceRunning());
    SingleInstance later(key);
    QVERIFY(later.anotherInstanceRunning());
  }

  void strangersDoNotRaiseTheWindow() {
    const QString key = uniqueKey("Songlift 4.2 ");
    SingleInstance first(key);
    QSignalSpy shows(&first, &SingleInstance::showRequested);
    QVERIFY(!first.anotherInstanceRunning());

    QLocalSocket stranger;
    if (first.abstractName()) stranger.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    stranger.connectToServer(first.serverName());
    QVERIFY(stranger.waitForConnected(1000));
    stranger.write("hello there, this is not a request\n");
    QVERIFY(stranger.waitForBytesWritten(1000));
    // The instance answers a stranger by hanging up, without a show request.
    QTRY_COMPARE(stranger.state(), QLocalSocket::UnconnectedState);
    QCOMPARE(shows.size(), 0);

    SingleInstance second(key);
    QVERIFY(second.anotherInstanceRunning());
    QTRY_COMPARE(shows.size(), 1);
  }

  // Two displays (two sessions, or Xvfb beside a desktop) each get their window.
  void startsOnOtherDisplaysOpenTheirOwnWindow() {
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    const QByteArray x11 = qgetenv("DISPLAY");
    const auto restore = qScopeGuard([&] {
      qputenv("WAYLAND_DISPLAY", wayland);
      qputenv("DISPLAY", x11);
    });
    qunsetenv("WAYLAND_DISPLAY");
    const QString title = QStringLiteral("Songlift 4.2 ") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    qputenv("DISPLAY", ":91");
    SingleInstance onOne(singleInstanceKey(title));
    QVERIFY(!onOne.anotherInstanceRunning());
    qputenv("DISPLAY", ":92");
    SingleInstance onTwo(singleInstanceKey(title));
    QVERIFY(!onTwo.anotherInstanceRunning());
    // Within one display a second start still raises the first.
    SingleInstance again(singleInstanceKey(title));
    QVERIFY(again.anotherInstanceRunning());
  }

  // The socket lives in the session's runtime folder; one left behind by a crash does not stop the
  // next start, and another session's folder is another meeting place.
  void theSocketLivesInTheSessionsRuntimeFolder() {
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    const auto restore = qScopeGuard([&] { qputenv("XDG_RUNTIME_DIR", saved); });
    QTemporaryDir session;
    QTemporaryDir otherSession;
    const QString key = uniqueKey("Songlift 4.2 ");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(session.path()));
    {
      // What a crashed instance leaves: a file under the socket's name that nobody answers on.
      QFile stale(QDir(session.path()).filePath(key));
      QVERIFY(stale.open(QIODevice::WriteOnly));
    }
    SingleInstance first(key);
    QCOMPARE(first.serverName(), QDir(session.path()).filePath(key));
    QVERIFY(!first.abstractName());
    QVERIFY(!first.anotherInstanceRunning());
    SingleInstance second(key);
    QVERIFY(second.anotherInstanceRunning());

    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(otherSession.path()));
    SingleInstance elsewhere(key);
    QVERIFY(!elsewhere.anotherInstanceRunning());
  }

  void keyNamesUserAndTitle() {
    const QString key = singleInstanceKey(QStringLiteral("Songlift 4.2"));
    QVERIFY(key.startsWith(QStringLiteral("Songlift_4.2-")));
    QVERIFY(key.size() > QStringLiteral("Songlift_4.2-").size());
    QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9._-]+$"))
                .match(singleInstanceKey(QStringLiteral("Ä/ b:?")))
                .hasMatch());
    QVERIFY(singleInstanceKey(QStringLiteral("Songlift 4.2")) != singleInstanceKey(QStringLiteral("Songlift 4.0")));
  }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
