#include <QAbstractButton>
#include <QApplication>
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
};

QTEST_MAIN(TestQMessageBoxPrompter)
#include "tst_qmessageboxprompter.moc"
