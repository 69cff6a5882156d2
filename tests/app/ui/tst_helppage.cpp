/*
 * Drives the main window's Help page through its widgets, found by object name, and checks its
 * texts, the read-me and licence boxes, the help window, the opener for feedback and links, the
 * online-update button and the install button. Before each test, init writes a help file, two RTF
 * files and a program folder into a fresh test installation. It then builds the context and the
 * main window around one scripted prompter and waits until the window is shown and active.
 * Messages the page would show go to that prompter, so each test reads them back from its shown()
 * list rather than from dialogs. cleanup destroys the objects in the reverse of their creation
 * order.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include "app/ui/helppage.h"
#include "app/ui/mainwindow.h"
#include "core/appcontext.h"
#include "support/fakevolumelister.h"
#if SONGLIFT_ONLINE_UPDATE
#include "support/onlineupdatecommand.h"
#endif
#include "support/scriptedprompter.h"
#include "support/testinstallation.h"

namespace {
// Gives an empty string when the file can't be opened, so a comparison against an expected text
// fails instead of the test stopping.
QString readText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// True only when the file opens and every byte is written; a short write counts as a failure,
// which the QVERIFY callers report.
bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A help file whose contents come after a long introduction, so that opening it at its contents
// shows in the scroll position.
QByteArray helpFileText() {
  // The anchor named contents is where the help window is expected to land. With 200 paragraphs
  // before it and 200 after, the browser has to scroll to reach it, so a scroll value above zero
  // shows the jump took place.
  QByteArray html = "<html><head><title>Test Help</title></head><body><h1>Introduction</h1>";
  for (int i = 0; i < 200; ++i) html += "<p>Line " + QByteArray::number(i) + " of the introduction.</p>";
  html += "<h2><a name=\"contents\"></a>Contents</h2><p>The list of topics.</p>";
  for (int i = 0; i < 200; ++i) html += "<p>Topic " + QByteArray::number(i) + ".</p>";
  return html + "</body></html>";
}

}  // namespace

class TestHelpPage : public QObject {
  Q_OBJECT

 private slots:
  // The prompter is made before the context and the window because both take it by reference. The
  // window must be active so that later key clicks such as F1 reach it. No message may have been
  // shown at start, since the help file and both RTF files exist.
  void init() {
    install_.reset(new TestInstallation);
    QVERIFY(install_->dir.isValid());
    QVERIFY(QDir().mkpath(install_->dir.filePath(QStringLiteral("program"))));
    const AppInfo info = install_->info();
    QVERIFY(writeFile(info.helpFile, helpFileText()));
    // The font table and the paragraph mark give two plain lines, which shippedTextsAreShown
    // expects.
    QVERIFY(writeFile(info.readMeFile, "{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}}\\f0 Read me\\par second line}"));
    QVERIFY(writeFile(info.licenceFile, "{\\rtf1\\ansi MIT License\\par Copyright\\'a9 2026}"));
    prompter_.reset(new ScriptedPrompter);
    app_.reset(new AppContext(info, *prompter_));
    window_.reset(new MainWindow(*app_, *prompter_));
    window_->start();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QVERIFY(prompter_->shown().isEmpty());
  }
  // Resets in reverse creation order, because the window refers to the context and the prompter,
  // and the context refers to the prompter.
  void cleanup() {
    window_.reset();
    app_.reset();
    prompter_.reset();
    install_.reset();
  }

  // On first opening, the About tab must be the current one. The five top buttons are checked
  // pairwise by index, each against its object name.
  void pageTextsAndAbout() {
    openHelp();
    auto* pages = child<QTabWidget>("ElPageControl_HelpContainer");
    QCOMPARE(pages->tabText(0), QStringLiteral("Readme"));
    QCOMPARE(pages->tabText(1), QStringLiteral("License"));
    QCOMPARE(pages->tabText(2), QStringLiteral("About"));
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("ElTabSheet_HelpContainerAbout"));
    QCOMPARE(child<QLabel>("Label_HelpHeading")->text(),
             QStringLiteral("You need help? Here you find useful information about Songlift."));
    const QStringList buttons = {"Help", "Online Update", "Install on iPod", "Send Error Report", "Feedback"};
    const char* names[] = {"ElPopupButton_Help", "ElPopupButton_OnlineUpdate", "ElPopupButton_InstallOniPod",
                           "ElPopupButton_SendErrorReport", "ElPopupButton_Feedback"};
    for (int i = 0; i < buttons.size(); ++i) QCOMPARE(child<QAbstractButton>(names[i])->text(), buttons.at(i));

    QCOMPARE(child<QLabel>("Label_AboutProgram")->text(), QStringLiteral("Songlift 4.2"));
    QCOMPARE(child<QPushButton>("ElPopupButton_AboutFeedback")->text(), QStringLiteral("Feedback"));
    QVERIFY(
        child<QLabel>("Label_AboutWebSite")->text().contains(QStringLiteral("href=\"https://songlift.example.org\"")));
    QVERIFY(child<QLabel>("Label_AboutSupportMail")
                ->text()
                .contains(QStringLiteral("href=\"mailto:support@songlift.example.org\"")));
  }

  // Each row gives a tab index, the object name of that tab's text box and the plain text expected
  // from the RTF written in init, with paragraph marks turned into newlines.
  void shippedTextsAreShown_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::newRow("readme") << 0 << "ElRichEdit_Readme" << QStringLiteral("Read me\nsecond line");
    QTest::newRow("license") << 1 << "ElRichEdit_License" << QStringLiteral("MIT License\nCopyright\u00A9 2026");
  }

  void shippedTextsAreShown() {
    QFETCH(int, page);
    QFETCH(QString, box);
    QFETCH(QString, text);
    openHelp();
    // The box is read only after its tab becomes current, because the page is expected to have
    // filled it by then.
    child<QTabWidget>("ElPageControl_HelpContainer")->setCurrentIndex(page);
    QCOMPARE(child<QTextEdit>(qPrintable(box))->toPlainText(), text);
    QVERIFY(prompter_->shown().isEmpty());
  }

  // In RTF, fs gives the size in half-points: fs16 for the body and fs24 for the first heading.
  // The box must keep its own font size for the body and scale the heading by 24/16, so with a 10
  // pt box font the first line comes out at 15 pt.
  void headingsOfTheReadmeStandOut() {
    QVERIFY(writeFile(
        app_->info.readMeFile,
        "{\\rtf1\\ansi\\pard\\fs16{\\b\\fs24 Songlift}\\par body text\\par{\\b What you need}\\par more body}"));
    openHelp();
    child<QTabWidget>("ElPageControl_HelpContainer")->setCurrentIndex(0);
    auto* box = child<QTextEdit>("ElRichEdit_Readme");
    QCOMPARE(box->toPlainText(), QStringLiteral("Songlift\nbody text\nWhat you need\nmore body"));
    // Moves one character in so that charFormat reports the format of the line's first character,
    // not the format before the block starts.
    const auto formatOfLine = [box](int line) {
      QTextCursor cursor(box->document()->findBlockByNumber(line));
      cursor.movePosition(QTextCursor::NextCharacter);
      return cursor.charFormat();
    };
    const qreal body = box->font().pointSizeF();
    QCOMPARE(formatOfLine(0).fontWeight(), int(QFont::Bold));
    QCOMPARE(formatOfLine(0).fontPointSize(), body * 24 / 16);
    QCOMPARE(formatOfLine(1).fontWeight(), int(QFont::Normal));
    QCOMPARE(formatOfLine(2).fontWeight(), int(QFont::Bold));
    // A bold heading in the body's size keeps the box's size.
    QVERIFY(formatOfLine(2).fontPointSize() == 0 || formatOfLine(2).fontPointSize() == body);
    QCOMPARE(formatOfLine(3).fontWeight(), int(QFont::Normal));
  }

  // Leaving the tab for About and coming back must read the file again. Leaving the main Help tab
  // and returning must do the same. Either way the box shows the newest contents of the file.
  void readmeIsReadAgainEachTimeItIsShown() {
    openHelp();
    auto* pages = child<QTabWidget>("ElPageControl_HelpContainer");
    auto* box = child<QTextEdit>("ElRichEdit_Readme");
    pages->setCurrentIndex(0);
    QCOMPARE(box->toPlainText(), QStringLiteral("Read me\nsecond line"));

    QVERIFY(writeFile(app_->info.readMeFile, "{\\rtf1 changed}"));
    pages->setCurrentIndex(2);
    pages->setCurrentIndex(0);
    QCOMPARE(box->toPlainText(), QStringLiteral("changed"));

    // Coming back to the Help tab shows the page again.
    QVERIFY(writeFile(app_->info.readMeFile, "{\\rtf1 again}"));
    // Index 0 of the main tabs is not the Help page, so the openHelp that follows is a real change
    // of page.
    child<QTabWidget>("ElPageControl_Main")->setCurrentIndex(0);
    openHelp();
    QCOMPARE(box->toPlainText(), QStringLiteral("again"));
  }

  void missingFileIsReportedAndTheTextKept_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("box");
    QTest::newRow("readme") << 0 << "ElRichEdit_Readme";
    QTest::newRow("license") << 1 << "ElRichEdit_License";
  }

  // The first visit fills the box. The file is then deleted while another tab is current, so the
  // next visit reads a missing file. Exactly one error message is expected, with CRLF breaks and
  // the path in native separators, and the box keeps the text of the last successful read rather
  // than being cleared.
  void missingFileIsReportedAndTheTextKept() {
    QFETCH(int, page);
    QFETCH(QString, box);
    const QString path = page == 0 ? app_->info.readMeFile : app_->info.licenceFile;
    openHelp();
    auto* pages = child<QTabWidget>("ElPageControl_HelpContainer");
    pages->setCurrentIndex(page);
    const QString shown = child<QTextEdit>(qPrintable(box))->toPlainText();
    QVERIFY(!shown.isEmpty());
    pages->setCurrentIndex(2);

    QVERIFY(QFile::remove(path));
    pages->setCurrentIndex(page);

    QCOMPARE(prompter_->shown().size(), 1);
    const ScriptedPrompter::Shown& message = prompter_->shown().first();
    QCOMPARE(message.text, QStringLiteral("The file\r\n\r\n") + QDir::toNativeSeparators(path) +
                               QStringLiteral("\r\n\r\ncould not be found, please reinstall Songlift."));
    QCOMPARE(message.caption, QStringLiteral("Missing file"));
    QCOMPARE(message.icon, MessageIcon::Error);
    QVERIFY(!message.question);
    QCOMPARE(child<QTextEdit>(qPrintable(box))->toPlainText(), shown);
  }

  // Clicking Help makes a dialog named HelpWindow with a browser on the local help file. Its title
  // comes from the HTML title element, and a scroll value above zero shows that it opened at the
  // contents anchor rather than at the top.
  void helpOpensAtTheContents() {
    openHelp();
    QTest::mouseClick(child<QPushButton>("ElPopupButton_Help"), Qt::LeftButton);
    auto* helpWindow = child<QDialog>("HelpWindow");
    QVERIFY(QTest::qWaitForWindowExposed(helpWindow));
    auto* browser = child<QTextBrowser>("HelpBrowser");
    QCOMPARE(browser->source(), QUrl::fromLocalFile(app_->info.helpFile));
    QCOMPARE(helpWindow->windowTitle(), QStringLiteral("Test Help"));
    QVERIFY(browser->verticalScrollBar()->value() > 0);
    QVERIFY(browser->toPlainText().contains(QStringLiteral("The list of topics.")));
    QVERIFY(prompter_->shown().isEmpty());

    // F1 from anywhere in the main window brings it back, at the contents again.
    browser->verticalScrollBar()->setValue(0);
    helpWindow->close();
    child<QTabWidget>("ElPageControl_Main")->setCurrentIndex(0);
    // The main window must be active again after the dialog closes, or the F1 key click would not
    // reach it.
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QTest::keyClick(window_.get(), Qt::Key_F1);
    QVERIFY(helpWindow->isVisible());
    QVERIFY(browser->verticalScrollBar()->value() > 0);
  }

  // Without the help file, a warning is shown and no HelpWindow dialog is created at all, so
  // findChild returns null.
  void helpWithoutHelpFileWarns() {
    QVERIFY(QFile::remove(app_->info.helpFile));
    openHelp();
    QTest::mouseClick(child<QPushButton>("ElPopupButton_Help"), Qt::LeftButton);
    QCOMPARE(prompter_->shown().size(), 1);
    QCOMPARE(
        prompter_->shown().first().text,
        QStringLiteral("The Helpfile could not be found, Help is not available.\r\n\r\nPlease reinstall Songlift."));
    QCOMPARE(prompter_->shown().first().caption, QStringLiteral("Songlift"));
    QCOMPARE(prompter_->shown().first().icon, MessageIcon::Warning);
    QVERIFY(!window_->findChild<QDialog*>(QStringLiteral("HelpWindow")));
  }

  // Feedback and the About page's links go to the desktop's opener; where it finds no program (as
  // xdg-open without a mail program or browser), the user is shown the address instead.
  void feedbackAndLinksReachTheUser_data() {
    // openerExit is the exit status the fake opener returns, and the rows that name a missing
    // program use 3. An empty shown means no message may appear.
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("openerExit");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("shown");
    // The mail link carries a subject query. When the opener fails, only the bare address is
    // expected in the message.
    const QString mail = QStringLiteral("mailto:support@songlift.example.org?subject=Songlift");
    QTest::newRow("top panel") << "ElPopupButton_Feedback" << 0 << mail << QString();
    QTest::newRow("about page") << "ElPopupButton_AboutFeedback" << 0 << mail << QString();
    QTest::newRow("no mail program") << "ElPopupButton_Feedback" << 3 << mail
                                     << QStringLiteral("support@songlift.example.org");
    QTest::newRow("no browser") << "Label_AboutWebSite" << 3 << QStringLiteral("https://songlift.example.org")
                                << QStringLiteral("https://songlift.example.org");
  }

  void feedbackAndLinksReachTheUser() {
    QFETCH(QString, control);
    QFETCH(int, openerExit);
    QFETCH(QString, opened);
    QFETCH(QString, shown);
    // A temporary shell script stands in for the desktop opener. It writes its first argument to
    // the record file and exits with the row's status, so the test can read back exactly what was
    // passed to it.
    QTemporaryDir bin;
    const QString record = bin.filePath(QStringLiteral("opened"));
    const QString opener = bin.filePath(QStringLiteral("opener"));
    QFile script(opener);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // %1 becomes the quoted record path and %2 the exit status. printf with %s writes the argument
    // without a trailing newline, so the record compares equal to opened.
    script.write(
        QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\nexit %2\n").arg(record).arg(openerExit).toUtf8());
    script.close();
    // Without the owner's execute bit the page could not run the script.
    QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
    window_->findChild<HelpPage*>(QStringLiteral("ElTabSheet_Help"))->setOpener(opener);
    openHelp();
    // A label is driven by emitting linkActivated with the URL, as a click on its link would,
    // after making the About tab current. Any other control is a button and is clicked.
    if (auto* label = window_->findChild<QLabel*>(control)) {
      child<QTabWidget>("ElPageControl_HelpContainer")
          ->setCurrentWidget(child<QWidget>("ElTabSheet_HelpContainerAbout"));
      emit label->linkActivated(opened);
    } else {
      QTest::mouseClick(child<QPushButton>(qPrintable(control)), Qt::LeftButton);
    }
    // QTRY_ waits because the opener runs as its own process and may finish after the click
    // returns.
    QTRY_VERIFY(QFileInfo::exists(record));
    QTRY_COMPARE(readText(record), opened);
    if (shown.isEmpty()) {
      // A fixed wait gives a late message time to appear before asserting that none did.
      QTest::qWait(200);
      QVERIFY(prompter_->shown().isEmpty());
    } else {
      QTRY_COMPARE(prompter_->shown().size(), 1);
      // The address must stand on its own line between CRLF breaks. On failure the whole message
      // text is printed.
      QVERIFY2(prompter_->shown().first().text.contains(QStringLiteral("\r\n\r\n") + shown + QStringLiteral("\r\n")),
               qPrintable(prompter_->shown().first().text));
    }
  }

  // "Online Update" either opens the wizard or, without a connection, says so; which one depends on
  // the machine's network, so the test asks the same check and expects the matching answer.
  void onlineUpdateOpensTheWizardOrSaysThereIsNoConnection() {
#if !SONGLIFT_ONLINE_UPDATE
    QSKIP("this build leaves the online update out");
#else
    openHelp();
    QString openedTitle;
    // The wizard is modal, so click() would block. The zero-delay timer fires inside its event
    // loop, records the title if the modal widget is the wizard, and rejects it so click() can
    // return. openedTitle stays empty when no wizard appeared.
    QTimer::singleShot(0, this, [&openedTitle] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || modal->objectName() != QLatin1String("UpdateWizard")) return;
      openedTitle = modal->windowTitle();
      static_cast<QDialog*>(modal)->reject();
    });
    child<QPushButton>("ElPopupButton_OnlineUpdate")->click();
    if (hasInternetConnection()) {
      QCOMPARE(openedTitle, QStringLiteral("Songlift Online Update"));
      QVERIFY(prompter_->shown().isEmpty());
    } else {
      QVERIFY(openedTitle.isEmpty());
      QCOMPARE(prompter_->shown().size(), 1);
      QCOMPARE(prompter_->shown().first().text,
               QStringLiteral("No Internet connection found.\r\nPlease connect to the Internet and try again."));
      QCOMPARE(prompter_->shown().first().caption, QStringLiteral("Songlift Online Update"));
    }
#endif
  }

  // A build without the online update (a package) keeps the button, whose hint and box say that the
  // package manager brings the updates; no wizard opens, whatever the network.
  void onlineUpdateOfAPackageNamesThePackageManager() {
    // The package-manager route is forced here, so this test runs whatever the build options. The
    // same text serves as the tooltip with a newline and as the message with CRLF, filled in at
    // %1.
    openHelp();
    auto* page = child<HelpPage>("ElTabSheet_Help");
    page->setUpdateRoute(UpdateRoute::PackageManager);
    QCOMPARE(page->updateRoute(), UpdateRoute::PackageManager);
    const QString text = QStringLiteral(
        "This Songlift was installed by your system's package manager, which also brings its updates.%1"
        "Please update Songlift there, as you update your other programs.");
    auto* button = child<QPushButton>("ElPopupButton_OnlineUpdate");
    QCOMPARE(button->text(), QStringLiteral("Online Update"));
    QCOMPARE(button->toolTip(), text.arg(QStringLiteral("\n")));
    bool wizardOpened = false;
    // Any modal widget counts here. It is rejected so that click() returns and the test can fail
    // on wizardOpened instead of hanging.
    QTimer::singleShot(0, this, [&wizardOpened] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        wizardOpened = true;
        static_cast<QDialog*>(modal)->reject();
      }
    });
    button->click();
    QVERIFY(!wizardOpened);
    QCOMPARE(prompter_->shown().size(), 1);
    QCOMPARE(prompter_->shown().first().text, text.arg(QStringLiteral("\r\n")));
    QCOMPARE(prompter_->shown().first().caption, QStringLiteral("Songlift Online Update"));
    QCOMPARE(prompter_->shown().first().icon, MessageIcon::Information);
    // The window's texts set again (a language change) keep the hint.
    page->SetWindowTexts();
    QCOMPARE(button->toolTip(), text.arg(QStringLiteral("\n")));
  }

  // "Install on iPod" scans the (fake) volumes: one iPod is asked about at once, several make the
  // button offer the iPod list, whose entry goes on with that iPod.
  void installOniPod_data() {
    QTest::addColumn<int>("iPods");
    QTest::addColumn<int>("chosen");
    QTest::newRow("one iPod") << 1 << 0;
    QTest::newRow("two iPods, the second chosen") << 2 << 1;
  }

  // One removable fake volume with a music folder is made per device, and the window is rebuilt
  // with the lister so its scan sees them. One queued "no" answers the install question. With
  // several volumes the click shows no message and attaches a menu with one action per volume;
  // triggering the chosen action asks about that volume's root. A pendingAnswers of 0 shows the
  // question was asked exactly once.
  void installOniPod() {
    QFETCH(int, iPods);
    QFETCH(int, chosen);
    FakeVolumeLister volumes;
    QStringList roots;
    for (int i = 0; i < iPods; ++i) {
      roots << volumes.addVolume(QStringLiteral("IPOD%1").arg(i), VolumeKind::Removable, QStringLiteral("IPOD"));
      QVERIFY(FakeVolumeLister::makeFolder(roots.last(), QStringLiteral("iPod_Control/Music")));
    }
    // Replaces the window built in init with one that scans the fake lister, which lives on this
    // stack frame.
    window_.reset(new MainWindow(*app_, *prompter_, &volumes));
    openHelp();
    auto* install = child<QToolButton>("ElPopupButton_InstallOniPod");
    prompter_->queueAnswers({false});
    QTest::mouseClick(install, Qt::LeftButton);
    if (iPods > 1) {
      QVERIFY(prompter_->shown().isEmpty());
      QVERIFY(install->menu());
      QCOMPARE(install->menu()->actions().size(), iPods);
      install->menu()->actions().at(chosen)->trigger();
    }
    QCOMPARE(prompter_->shown().size(), 1);
    QCOMPARE(prompter_->shown().first().text,
             QStringLiteral("Install Songlift on iPod, in %1/Songlift/ ?").arg(roots.at(chosen)));
    QCOMPARE(prompter_->pendingAnswers(), 0);
    // Destroys the window while the lister it was given still exists.
    window_.reset();
  }

 private:
  // Selects the Help page by widget rather than by index, so the helper does not depend on tab
  // order.
  void openHelp() { child<QTabWidget>("ElPageControl_Main")->setCurrentWidget(child<QWidget>("ElTabSheet_Help")); }
  template <typename T>
  T* child(const char* name) const {
    return findNamedChild<T>(window_.get(), name);
  }

  // Created in this order by init; cleanup releases them in reverse.
  std::unique_ptr<TestInstallation> install_;
  std::unique_ptr<ScriptedPrompter> prompter_;
  std::unique_ptr<AppContext> app_;
  std::unique_ptr<MainWindow> window_;
};

QTEST_MAIN(TestHelpPage)
#include "tst_helppage.moc"
