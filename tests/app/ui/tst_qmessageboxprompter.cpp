#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/ui/qmessageboxprompter.h"

namespace {
// Acts on the next message box once it is up; the prompter's call returns when the box closes.
void whenBoxShows(std::function<void(QMessageBox*)> act) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    act(box);
  });
  poll->start(10);
}

QAbstractButton* buttonCaptioned(QMessageBox* box, const QString& caption) {
  for (QAbstractButton* b : box->buttons())
    if (b->text() == caption) return b;
  qFatal("no button %s", qPrintable(caption));
}
}  // namespace

class TestQMessageBoxPrompter : public QObject {
  Q_OBJECT

 private slots:
  void messageShowsCaptionIconAndLines() {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    whenBoxShows([&](QMessageBox* box) {
      title = box->windowTitle();
      text = box->text();
      icon = box->icon();
      box->button(QMessageBox::Ok)->click();
    });
    QMessageBoxPrompter prompter;
    prompter.showMessage(QStringLiteral("first\r\n\r\nthird"), QStringLiteral("Songlift"), MessageIcon::Warning);
    QCOMPARE(title, QStringLiteral("Songlift"));
    QCOMPARE(text, QStringLiteral("first\n\nthird"));
    QCOMPARE(icon, QMessageBox::Warning);
  }

  void yesNoAnswers() {
    QMessageBoxPrompter prompter;
    whenBoxShows([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    QVERIFY(prompter.askYesNo(QStringLiteral("Continue?"), QStringLiteral("Continue?"), MessageIcon::Question));
    whenBoxShows([](QMessageBox* box) { box->button(QMessageBox::No)->click(); });
    QVERIFY(!prompter.askYesNo(QStringLiteral("Continue?"), QStringLiteral("Continue?"), MessageIcon::Question));
  }

  void choiceByCaptionAndEscape() {
    QMessageBoxPrompter prompter;
    const QString first = QStringLiteral("Import"), second = QStringLiteral("Skip");
    whenBoxShows([&](QMessageBox* box) { buttonCaptioned(box, first)->click(); });
    QVERIFY(prompter.askChoice(QStringLiteral("?"), QStringLiteral("c"), MessageIcon::Question, first, second));
    whenBoxShows([&](QMessageBox* box) { buttonCaptioned(box, second)->click(); });
    QVERIFY(!prompter.askChoice(QStringLiteral("?"), QStringLiteral("c"), MessageIcon::Question, first, second));
    // Escape and Return both take the second, the default button.
    whenBoxShows([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    QVERIFY(!prompter.askChoice(QStringLiteral("?"), QStringLiteral("c"), MessageIcon::Question, first, second));
    whenBoxShows([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
    QVERIFY(!prompter.askChoice(QStringLiteral("?"), QStringLiteral("c"), MessageIcon::Question, first, second));
  }

  void showAgainBoxStartsTicked() {
    QMessageBoxPrompter prompter;
    const QString ok = QStringLiteral("OK"), again = QStringLiteral("Show this again");
    bool startedTicked = false;
    whenBoxShows([&](QMessageBox* box) {
      startedTicked = box->checkBox() && box->checkBox()->text() == again && box->checkBox()->isChecked();
      buttonCaptioned(box, ok)->click();
    });
    QVERIFY(prompter.showMessageWithShowAgain(QStringLiteral("hint"), QStringLiteral("Songlift"),
                                              MessageIcon::Information, ok, again));
    QVERIFY(startedTicked);
    whenBoxShows([&](QMessageBox* box) {
      box->checkBox()->setChecked(false);
      buttonCaptioned(box, ok)->click();
    });
    QVERIFY(!prompter.showMessageWithShowAgain(QStringLiteral("hint"), QStringLiteral("Songlift"),
                                               MessageIcon::Information, ok, again));
  }
};

QTEST_MAIN(TestQMessageBoxPrompter)
#include "tst_qmessageboxprompter.moc"
