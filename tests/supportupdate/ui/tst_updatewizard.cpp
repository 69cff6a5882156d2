/*
 * Drives the update wizard against a local HTTP server that publishes a signed update. Publication
 * writes an old program file into a temporary folder and publishes a newer version signed with its
 * own key; each test builds an OnlineUpdate from the control-file address, that key, the installed
 * version and the folder, then shows an UpdateWizard over it. The tests walk the welcome, check
 * and install pages, the up-to-date path that finishes after the check, and cancelling a step
 * stalled by a paced server.
 */
#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include "core/catalogue.h"
#include "support/englishcatalogue.h"
#include "support/localhttpserver.h"
#include "support/onlineupdate.h"
#include "support/signedupdate.h"
#include "support/ui/updatewizard.h"

namespace {
// Below the published version for an update, and equal to it in the up-to-date test.
const QVersionNumber kInstalled({4, 2, 0, 0});

QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QString pageText(QWizard& wizard) {
  // Reads the label named UpdateText on whichever page is current, so one helper serves both the
  // check and install pages.
  return wizard.currentPage()->findChild<QLabel*>(QStringLiteral("UpdateText"))->text();
}

// Waits until the page's step has ended and the wizard lets the user go on or finish.
bool waitForStep(QWizard& wizard, QWizard::WizardButton button) {
  // Polls up to 20 seconds for the button to be visible and enabled, since the step runs while the
  // event loop turns.
  return QTest::qWaitFor([&] { return wizard.button(button)->isVisible() && wizard.button(button)->isEnabled(); },
                         20000);
}
// A program folder holding the old "songlift", and a server publishing version 4.3 of it.
struct Publication {
  QTemporaryDir folder;
  LocalHttpServer server;
  SignedUpdate maker;
  Publication() {
    QFile old(folder.filePath(QStringLiteral("songlift")));
    if (old.open(QIODevice::WriteOnly)) old.write("old");
    maker.publish(server, QStringLiteral("4.3.0.0"), {{QStringLiteral("songlift"), "new program"}});
  }
  QByteArray program() const { return readAll(folder.filePath(QStringLiteral("songlift"))); }
};
}  // namespace

class TestUpdateWizard : public QObject {
  Q_OBJECT
 private slots:
  void newerVersionFromStartToFinish();
  void upToDateEndsAfterTheCheck();
  void runningStepsCanBeCancelled_data();
  void runningStepsCanBeCancelled();
};

void TestUpdateWizard::newerVersionFromStartToFinish() {
  Publication p;
  QCOMPARE(p.program(), QByteArray("old"));
  LocalHttpServer& server = p.server;
  const Catalogue& c = englishCatalogue();
  OnlineUpdate update(c, updateControlFileUrl(server.address()), p.maker.publicKey(), kInstalled, p.folder.path());
  UpdateWizard wizard(c, update);
  wizard.show();
  QVERIFY(QTest::qWaitForWindowExposed(&wizard));

  QCOMPARE(wizard.windowTitle(), QStringLiteral("Songlift Online Update"));
  QCOMPARE(wizard.currentId(), int(UpdateWizard::WelcomePage));
  QCOMPARE(wizard.currentPage()->findChild<QLabel*>(QStringLiteral("UpdateWelcomeText"))->text(),
           QStringLiteral("Press start to start checking for available application updates ..."));
  QCOMPARE(wizard.button(QWizard::NextButton)->text(), QStringLiteral("Start"));
  // Showing the wizard asks the server nothing yet.
  QVERIFY(server.requests().isEmpty());

  wizard.next();
  QCOMPARE(wizard.currentId(), int(UpdateWizard::CheckPage));
  // After the check the Install button appears, and the program file stays old until it is
  // pressed.
  QVERIFY(waitForStep(wizard, QWizard::CommitButton));
  QCOMPARE(wizard.button(QWizard::CommitButton)->text(), QStringLiteral("Install"));
  QCOMPARE(pageText(wizard), update.message());
  // 11 bytes is the length of "new program", the one published file.
  QVERIFY(pageText(wizard).startsWith(QStringLiteral("Version 4.3 of 13/12/2026 is available: 1 files, 11 bytes.")));
  QCOMPARE(p.program(), QByteArray("old"));

  wizard.next();
  QCOMPARE(wizard.currentId(), int(UpdateWizard::InstallPage));
  QVERIFY(waitForStep(wizard, QWizard::FinishButton));
  QCOMPARE(pageText(wizard), QStringLiteral("Version 4.3 was installed. Please restart Songlift to use it."));
  QCOMPARE(p.program(), QByteArray("new program"));
  // On the last page Back and Cancel are hidden, leaving only Finish.
  QVERIFY(!wizard.button(QWizard::BackButton)->isVisible());
  QVERIFY(!wizard.button(QWizard::CancelButton)->isVisible());
}

void TestUpdateWizard::upToDateEndsAfterTheCheck() {
  QTemporaryDir folder;
  LocalHttpServer server;
  SignedUpdate maker;
  // Publishing the same version as kInstalled gives the up-to-date result, and the empty folder
  // must stay empty.
  maker.publish(server, QStringLiteral("4.2.0.0"), {{QStringLiteral("songlift"), "same program"}});
  const Catalogue& c = englishCatalogue();
  OnlineUpdate update(c, updateControlFileUrl(server.address()), maker.publicKey(), kInstalled, folder.path());
  UpdateWizard wizard(c, update);
  wizard.show();
  QVERIFY(QTest::qWaitForWindowExposed(&wizard));
  wizard.next();
  QVERIFY(waitForStep(wizard, QWizard::FinishButton));
  QCOMPARE(pageText(wizard), QStringLiteral("No update available. Your version 4.2 is up to date."));
  QVERIFY(!wizard.button(QWizard::CommitButton)->isVisible());
  QVERIFY(QDir(folder.path()).isEmpty());
}

void TestUpdateWizard::runningStepsCanBeCancelled_data() {
  QTest::addColumn<bool>("duringInstall");
  QTest::newRow("while checking") << false;
  QTest::newRow("while installing") << true;
}

// A server that stops answering part way: the running step shows Cancel, and Cancel ends it.
void TestUpdateWizard::runningStepsCanBeCancelled() {
  QFETCH(bool, duringInstall);
  Publication p;
  LocalHttpServer& server = p.server;
  // The stalled path is the control file for a cancel during the check, or the program file for a
  // cancel during the install.
  const QByteArray stalled = duringInstall
                                 ? SignedUpdate::filePath(QStringLiteral("4.3.0.0"), QStringLiteral("songlift"))
                                 : SignedUpdate::kControlFilePath;
  server.setPace(stalled, {0, 0, 2});
  const Catalogue& c = englishCatalogue();
  OnlineUpdate update(c, updateControlFileUrl(server.address()), p.maker.publicKey(), kInstalled, p.folder.path());
  UpdateWizard wizard(c, update);
  wizard.show();
  QVERIFY(QTest::qWaitForWindowExposed(&wizard));
  wizard.next();
  if (duringInstall) {
    QVERIFY(waitForStep(wizard, QWizard::CommitButton));
    wizard.next();
  }
  // Waits until the server has had 1 request during the check or 3 during the install, so the step
  // is surely running when Cancel is clicked.
  QVERIFY(QTest::qWaitFor([&] { return server.requests().size() == (duringInstall ? 3 : 1); }, 5000));
  QVERIFY(update.isRunning());
  QAbstractButton* cancel = wizard.button(QWizard::CancelButton);
  QVERIFY(cancel->isVisible());
  QVERIFY(cancel->isEnabled());
  QTest::mouseClick(cancel, Qt::LeftButton);
  // Cancel closes the wizard as rejected and leaves the update stopped and Failed, with the
  // cancelled text first and the old program in place.
  QVERIFY(!wizard.isVisible());
  QCOMPARE(wizard.result(), int(QDialog::Rejected));
  QVERIFY(!update.isRunning());
  QCOMPARE(update.state(), OnlineUpdate::State::Failed);
  QVERIFY(update.message().startsWith(c.text(Msg::UpdateCancelled)));
  QCOMPARE(p.program(), QByteArray("old"));
}

QTEST_MAIN(TestUpdateWizard)
#include "tst_updatewizard.moc"
