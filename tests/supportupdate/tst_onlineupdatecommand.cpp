/*
 * Tests the online-update command. runOnlineUpdate gets a connection check and a wizard launcher
 * as callables, and the test counts launches and reads back the boxes the scripted prompter
 * showed. A second test puts a log and another file in a temporary folder and checks that
 * WebUpdate1ThreadUpdateDone removes only the log, and that a second call with no log changes
 * nothing.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "support/englishcatalogue.h"
#include "support/onlineupdatecommand.h"
#include "support/scriptedprompter.h"

class TestOnlineUpdateCommand : public QObject {
  Q_OBJECT
 private slots:
  void connectionDecidesBetweenWizardAndMessage_data();
  void connectionDecidesBetweenWizardAndMessage();
  void updateLogIsRemovedAfterwards();
};

void TestOnlineUpdateCommand::connectionDecidesBetweenWizardAndMessage_data() {
  QTest::addColumn<bool>("connected");
  QTest::newRow("connected") << true;
  QTest::newRow("no connection") << false;
}

void TestOnlineUpdateCommand::connectionDecidesBetweenWizardAndMessage() {
  QFETCH(bool, connected);
  ScriptedPrompter prompter;
  int wizards = 0;
  // The connection check returns the row's value and the launcher only counts its calls, so the
  // test sees which branch ran without a network or a real wizard.
  runOnlineUpdate(
      englishCatalogue(), prompter, [connected] { return connected; }, [&wizards] { ++wizards; });
  QCOMPARE(wizards, connected ? 1 : 0);
  if (connected) {
    QVERIFY(prompter.shown().isEmpty());
    return;
  }
  // Without a connection exactly one box must appear, and it is an error message, not a question.
  QCOMPARE(prompter.shown().size(), 1);
  const ScriptedPrompter::Shown& box = prompter.shown().first();
  QCOMPARE(box.text, QStringLiteral("No Internet connection found.\r\nPlease connect to the Internet and try again."));
  QCOMPARE(box.caption, QStringLiteral("Songlift Online Update"));
  QCOMPARE(box.icon, MessageIcon::Error);
  QVERIFY(!box.question);
}

void TestOnlineUpdateCommand::updateLogIsRemovedAfterwards() {
  QTemporaryDir folder;
  const auto write = [&folder](const QString& name) {
    QFile file(folder.filePath(name));
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
  };
  QVERIFY(write(QStringLiteral("WUPDATE.LOG")));
  QVERIFY(write(QStringLiteral("songlift")));
  WebUpdate1ThreadUpdateDone(folder.path());
  QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList({"songlift"}));
  // Without a log there is nothing to do, and nothing goes wrong.
  WebUpdate1ThreadUpdateDone(folder.path());
  QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList({"songlift"}));
}

QTEST_GUILESS_MAIN(TestOnlineUpdateCommand)
#include "tst_onlineupdatecommand.moc"
