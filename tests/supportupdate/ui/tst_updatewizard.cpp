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
const QVersionNumber kInstalled({4, 2, 0, 0});

QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QString pageText(QWizard& wizard) {
  return wizard.currentPage()->findChild<QLabel*>(QStringLiteral("UpdateText"))->text();
}

// Waits until the page's step has ended and the wizard lets the user go on or finish.
bool waitForStep(QWizard& wizard, QWizard::WizardButton button) {
  return QTest::qWaitFor([&] { return wizard.button(button)->isVisible() && wizard.button(button)->isEnabled(); },
                         20000);
}
}  // namespace

class TestUpdateWizard : public QObject {
  Q_OBJECT
 private slots:
  void newerVersionFromStartToFinish();
  void upToDateEndsAfterTheCheck();
};

void TestUpdateWizard::newerVersionFromStartToFinish() {
  QTemporaryDir folder;
  {
    QFile old(folder.filePath(QStringLiteral("songlift")));
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
  }
  LocalHttpServer server;
  SignedUpdate maker;
  maker.publish(server, QStringLiteral("4.3.0.0"), {{QStringLiteral("songlift"), "new program"}});
  const Catalogue& c = englishCatalogue();
  OnlineUpdate update(c, updateControlFileUrl(server.address()), maker.publicKey(), kInstalled, folder.path());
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
  QVERIFY(waitForStep(wizard, QWizard::CommitButton));
  QCOMPARE(wizard.button(QWizard::CommitButton)->text(), QStringLiteral("Install"));
  QCOMPARE(pageText(wizard), update.message());
  QVERIFY(pageText(wizard).startsWith(QStringLiteral("Version 4.3 of 13/12/2026 is available: 1 files, 11 bytes.")));
  QCOMPARE(readAll(folder.filePath(QStringLiteral("songlift"))), QByteArray("old"));

  wizard.next();
  QCOMPARE(wizard.currentId(), int(UpdateWizard::InstallPage));
  QVERIFY(waitForStep(wizard, QWizard::FinishButton));
  QCOMPARE(pageText(wizard), QStringLiteral("Version 4.3 was installed. Please restart Songlift to use it."));
  QCOMPARE(readAll(folder.filePath(QStringLiteral("songlift"))), QByteArray("new program"));
  QVERIFY(!wizard.button(QWizard::BackButton)->isVisible());
  QVERIFY(!wizard.button(QWizard::CancelButton)->isVisible());
}

void TestUpdateWizard::upToDateEndsAfterTheCheck() {
  QTemporaryDir folder;
  LocalHttpServer server;
  SignedUpdate maker;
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

QTEST_MAIN(TestUpdateWizard)
#include "tst_updatewizard.moc"
