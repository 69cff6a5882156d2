/*
 * Tests for the modal target-folder dialog, which offers an iTunes folder, a saved folder or a
 * folder chosen now, and returns the chosen path from ask. Because ask runs a modal loop, tests
 * queue their actions beforehand with whenShown. whenShown polls until the dialog is the active
 * modal widget. answerFolderBrowser works the same way for the nested folder browser. Other tests
 * call prepare and show directly and click the widgets without a modal loop.
 */
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "copy/ui/targetfolderdialog.h"
#include "support/englishcatalogue.h"

namespace {
// Runs action once the dialog is shown modally and has settled.
void whenShown(QDialog* dialog, std::function<void()> action) {
  // The timer has no parent and deletes itself with deleteLater once it has fired its action. It
  // polls every 10 ms until the dialog is both visible and the active modal widget, so the action
  // never runs before ask has entered its loop.
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, poll, [poll, dialog, action] {
    if (QApplication::activeModalWidget() != dialog || !dialog->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    action();
    // A check that failed inside action must not leave the test waiting for the dialog.
    if (dialog->isVisible()) dialog->reject();
  });
  poll->start(10);
}

// Answers the next folder browser with folder.
void answerFolderBrowser(const QString& folder, QString* title) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, poll, [poll, folder, title] {
    auto* browser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!browser) return;
    poll->stop();
    poll->deleteLater();
    *title = browser->windowTitle();
    browser->setDirectory(folder);
    static_cast<QDialog*>(browser)->accept();
  });
  poll->start(10);
}

const QString kiTunes = QStringLiteral("/home/anna/Music/iTunes/iTunes Music/");
const QString kSaved = QStringLiteral("/home/anna/Saved/");
}  // namespace

class TestTargetFolderDialog : public QObject {
  Q_OBJECT

 private slots:
  void init() { dialog_ = std::make_unique<TargetFolderDialog>(englishCatalogue()); }
  void cleanup() { dialog_.reset(); }

  void texts() {
    dialog_->prepare(kiTunes, kSaved);
    QCOMPARE(dialog_->windowTitle(), QStringLiteral("Songlift"));
    QCOMPARE(child<QLabel>("ElPanel_Ask_Copy_Folder")->text(),
             QStringLiteral("Where do you want to copy your selection ?"));
    QCOMPARE(child<QRadioButton>("ElRadioButton_iTunesFolder")->text(),
             QStringLiteral("My iTunes music folder: (Best if using iTunes with standart settings)"));
    QCOMPARE(child<QRadioButton>("ElRadioButton_SavedFolder")->text(),
             QStringLiteral("Custom target folder: (Can be changed in settings)"));
    QCOMPARE(child<QRadioButton>("ElRadioButton_ChooseFolder")->text(), QStringLiteral("Choose folder now:"));
    QCOMPARE(copyButton()->text(), QStringLiteral("Copy"));
    QCOMPARE(child<QPushButton>("ElPopupButton_CopyCancel")->text(), QStringLiteral("Cancel"));
    QCOMPARE(child<QLineEdit>("ElEdit_ShowiTunesMusicFolder")->text(), kiTunes);
    QCOMPARE(child<QLineEdit>("ElEdit_ShowSavedFolder")->text(), kSaved);
    QVERIFY(chosenField()->text().isEmpty());
  }

  // Copy is usable exactly when the checked option has a folder.
  void enabling_data() {
    // The rows cover every combination of a known or empty iTunes folder and saved folder.
    QTest::addColumn<QString>("iTunesFolder");
    QTest::addColumn<QString>("savedFolder");
    QTest::addColumn<bool>("atStart");
    QTest::addColumn<bool>("savedChosen");
    QTest::newRow("both known") << kiTunes << kSaved << true << true;
    QTest::newRow("no iTunes folder") << QString() << kSaved << false << true;
    QTest::newRow("no saved folder") << kiTunes << QString() << true << false;
    QTest::newRow("none") << QString() << QString() << false << false;
  }
  // The iTunes option is checked at start whatever folders are known. Copy follows the checked
  // option's folder, and the choose-now option starts with an empty field, so it is always
  // disabled there.
  void enabling() {
    QFETCH(QString, iTunesFolder);
    QFETCH(QString, savedFolder);
    QFETCH(bool, atStart);
    QFETCH(bool, savedChosen);
    showPrepared(iTunesFolder, savedFolder);
    QVERIFY(child<QRadioButton>("ElRadioButton_iTunesFolder")->isChecked());
    QCOMPARE(copyButton()->isEnabled(), atStart);
    click("ElRadioButton_SavedFolder");
    QCOMPARE(copyButton()->isEnabled(), savedChosen);
    click("ElRadioButton_ChooseFolder");
    QVERIFY(!copyButton()->isEnabled());
    click("ElRadioButton_iTunesFolder");
    QCOMPARE(copyButton()->isEnabled(), atStart);
  }

  void typingChoosesTheFolderOption() {
    showPrepared(QString(), kSaved);
    chosenField()->setFocus();
    // Typing into the field checks its option by itself, and clearing it disables Copy again.
    QTest::keyClicks(chosenField(), QStringLiteral("/tmp/x"));
    QVERIFY(child<QRadioButton>("ElRadioButton_ChooseFolder")->isChecked());
    QVERIFY(copyButton()->isEnabled());
    chosenField()->selectAll();
    QTest::keyClick(chosenField(), Qt::Key_Delete);
    QVERIFY(chosenField()->text().isEmpty());
    QVERIFY(!copyButton()->isEnabled());
  }

  void shownCopyGetsTheFocusAndReturnsTheFolder() {
    bool focused = false;
    whenShown(dialog_.get(), [&] {
      // The focus arrives with the dialog's activation, which a busy machine may deliver a little
      // after the dialog is shown.
      focused = QTest::qWaitFor([this] { return copyButton()->hasFocus(); }, 5000);
      // Return presses the focused Copy button, so ask returns the iTunes folder and stores it as
      // targetFolder.
      QTest::keyClick(dialog_.get(), Qt::Key_Return);
    });
    QCOMPARE(dialog_->ask(kiTunes, kSaved), std::optional<QString>(kiTunes));
    QVERIFY(focused);
    QCOMPARE(dialog_->targetFolder(), kiTunes);
  }

  void savedFolderIsReturned() {
    whenShown(dialog_.get(), [&] {
      click("ElRadioButton_SavedFolder");
      QTest::mouseClick(copyButton(), Qt::LeftButton);
    });
    // An empty iTunes folder leaves Copy disabled at start, so the saved option must be picked
    // first.
    QCOMPARE(dialog_->ask(QString(), kSaved), std::optional<QString>(kSaved));
  }

  // Enter on a disabled Copy does not close the dialog with an empty folder.
  void enterWithoutFolderDoesNothing() {
    bool stillOpen = false;
    whenShown(dialog_.get(), [&] {
      QTest::keyClick(dialog_.get(), Qt::Key_Return);
      stillOpen = dialog_->isVisible();
      dialog_->reject();
    });
    // Only the explicit reject ends the dialog, and it yields no folder.
    QCOMPARE(dialog_->ask(QString(), kSaved), std::nullopt);
    QVERIFY(stillOpen);
  }

  void browsedFolderIsChosenAndForgottenNextTime() {
    QTemporaryDir picked;
    QString title;
    bool chooseChecked = false;
    whenShown(dialog_.get(), [&] {
      answerFolderBrowser(picked.path(), &title);
      child<QAction>("ElFolderNameEdit_ShowChoosenFolderBrowse")->trigger();
      chooseChecked = child<QRadioButton>("ElRadioButton_ChooseFolder")->isChecked();
      QTest::mouseClick(copyButton(), Qt::LeftButton);
    });
    // The browsed path is returned in native separators, and picking it checks the choose-now
    // option.
    QCOMPARE(dialog_->ask(kiTunes, kSaved), std::optional<QString>(QDir::toNativeSeparators(picked.path())));
    QVERIFY(chooseChecked);
    QCOMPARE(title, QStringLiteral("Choose folder"));

    // The sentinel separates "the field was empty" from "the action never ran".
    QString fieldAtStart = QStringLiteral("<not shown>");
    bool iTunesChecked = false;
    whenShown(dialog_.get(), [&] {
      fieldAtStart = chosenField()->text();
      iTunesChecked = child<QRadioButton>("ElRadioButton_iTunesFolder")->isChecked();
      dialog_->reject();
    });
    // A second ask starts over: the field is cleared and the iTunes option is checked again.
    QCOMPARE(dialog_->ask(kiTunes, kSaved), std::nullopt);
    QVERIFY(fieldAtStart.isEmpty());
    QVERIFY(iTunesChecked);
  }

  void altDownOpensTheBrowser() {
    QTemporaryDir picked;
    QString title;
    dialog_->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
    chosenField()->setFocus();
    answerFolderBrowser(picked.path(), &title);
    // The browser runs its own modal loop inside this key click, and answerFolderBrowser accepts
    // it, so the field already holds the path when the click returns.
    QTest::keyClick(chosenField(), Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(chosenField()->text(), QDir::toNativeSeparators(picked.path()));
  }

  void cancelAndCloseBoxLeaveNoFolder_data() {
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("Cancel button") << false;
    QTest::newRow("close box") << true;
  }
  // Both ways of closing make ask return nullopt and leave targetFolder empty.
  void cancelAndCloseBoxLeaveNoFolder() {
    QFETCH(bool, closeBox);
    whenShown(dialog_.get(), [&] {
      if (closeBox)
        dialog_->close();
      else
        QTest::mouseClick(child<QPushButton>("ElPopupButton_CopyCancel"), Qt::LeftButton);
    });
    QCOMPARE(dialog_->ask(kiTunes, kSaved), std::nullopt);
    QVERIFY(dialog_->targetFolder().isEmpty());
  }

 private:
  // Shows the dialog without a modal loop, for tests that click it directly.
  void showPrepared(const QString& iTunesFolder, const QString& savedFolder) {
    dialog_->prepare(iTunesFolder, savedFolder);
    dialog_->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
  }
  template <typename T>
  T* child(const char* name) const {
    T* widget = dialog_->findChild<T*>(QLatin1String(name));
    // Stops the whole run with the missing name instead of returning a null pointer that a later
    // call would dereference.
    if (!widget) qFatal("no child %s", name);
    return widget;
  }
  QPushButton* copyButton() const { return child<QPushButton>("ElPopupButton_CopyNow"); }
  QLineEdit* chosenField() const { return child<QLineEdit>("ElFolderNameEdit_ShowChoosenFolder"); }
  void click(const char* radio) {
    QTest::mouseClick(child<QRadioButton>(radio), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  }

  std::unique_ptr<TargetFolderDialog> dialog_;
};

QTEST_MAIN(TestTargetFolderDialog)
#include "tst_targetfolderdialog.moc"
