#include <QLocalSocket>
#include <QRegularExpression>
#include <QSignalSpy>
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
#ifdef Q_OS_LINUX
    stranger.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
#endif
    stranger.connectToServer(key);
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
