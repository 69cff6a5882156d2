/*
 * Drives the prompter through real modal message boxes. Each test first arms whenBoxShows, which
 * polls for the active modal QMessageBox, then calls the prompter. That call blocks in the box's
 * own event loop until the armed action reads the box and clicks or keys it closed. The checks
 * cover several things: a plain message's caption, icon and line endings; yes/no answers and
 * answers by button caption, including Escape and Return; the start state and result of the "show
 * again" check box; and that lines broken by hand are laid out without being wrapped again.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "app/ui/qmessageboxprompter.h"

namespace {
// Acts on the next message box once it is up; the prompter's call returns when the box closes.
void whenBoxShows(std::function<void(QMessageBox*)> act) {
  // The timer has no parent, so it must delete itself. It polls every 10 ms because the box only
  // comes into being inside the prompter's call, after this function has returned.
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
    // The active modal widget may be something other than a message box, or a box not yet visible;
    // such ticks are skipped and polling goes on.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    // Stopping before act means one armed action handles exactly one box, even if act lets further
    // events run.
    poll->stop();
    // deleteLater rather than delete, because the timer is the sender of the timeout whose slot is
    // still running.
    poll->deleteLater();
    act(box);
  });
  poll->start(10);
}

// Matches the button text exactly. A missing caption ends the whole run through qFatal instead of
// returning null, so callers may use the result directly.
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
      // The box has to be closed here, or showMessage would never return to the checks below.
      box->button(QMessageBox::Ok)->click();
    });
    QMessageBoxPrompter prompter;
    prompter.showMessage(QStringLiteral("first\r\n\r\nthird"), QStringLiteral("Songlift"), MessageIcon::Warning);
    QCOMPARE(title, QStringLiteral("Songlift"));
    // Each CRLF becomes a single LF and the empty middle line is kept, so "first\r\n\r\nthird" is
    // shown as "first\n\nthird".
    QCOMPARE(text, QStringLiteral("first\n\nthird"));
    QCOMPARE(icon, QMessageBox::Warning);
  }

  void yesNoAnswers() {
    QMessageBoxPrompter prompter;
    whenBoxShows([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    // True comes back only for the Yes button; the second call checks that No gives false.
    QVERIFY(prompter.askYesNo(QStringLiteral("Continue?"), QStringLiteral("Continue?"), MessageIcon::Question));
    whenBoxShows([](QMessageBox* box) { box->button(QMessageBox::No)->click(); });
    QVERIFY(!prompter.askYesNo(QStringLiteral("Continue?"), QStringLiteral("Continue?"), MessageIcon::Question));
  }

  void choiceByCaptionAndEscape() {
    QMessageBoxPrompter prompter;
    const QString first = QStringLiteral("Import"), second = QStringLiteral("Skip");
    whenBoxShows([&](QMessageBox* box) { buttonCaptioned(box, first)->click(); });
    // The first caption answers true and the second answers false.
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
      // All three must hold: the box has a check box, it carries the given caption, and it is
      // ticked when the box first shows.
      startedTicked = box->checkBox() && box->checkBox()->text() == again && box->checkBox()->isChecked();
      buttonCaptioned(box, ok)->click();
    });
    // The result is the check box's state when the box closes, so leaving it ticked returns true
    // and unticking it returns false.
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

  void handMadeLinesAreNotBrokenAgain() {
    // The hint on the grid's menu, whose lines the catalogue breaks itself.
    const QStringList lines = {
        QStringLiteral("Now check the checkboxes from the songs and playlists which you want to copy."), QString(),
        QStringLiteral("Please notice that you can easily check and uncheck all or a group of specific"),
        QStringLiteral("songs in the upcoming popup menu, which is invoked when you do a right click"),
        QStringLiteral("on any song in the song list!")};
    int labelWidth = 0, widestLine = 0, textHeight = 0, lineHeight = 0;
    whenBoxShows([&](QMessageBox* box) {
      // The text label is found by the object name Qt gives it inside a QMessageBox.
      const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
      QVERIFY(label);
      labelWidth = label->contentsRect().width();
      // The widest line is measured in the label's own font, the one the label lays its text out
      // with.
      for (const QString& line : lines) widestLine = std::max(widestLine, label->fontMetrics().horizontalAdvance(line));
      textHeight = label->contentsRect().height();
      lineHeight = label->fontMetrics().lineSpacing();
      buttonCaptioned(box, QStringLiteral("OK"))->click();
    });
    QMessageBoxPrompter prompter;
    prompter.showMessageWithShowAgain(lines.join(QStringLiteral("\r\n")), QStringLiteral("How to check songs for copy"),
                                      MessageIcon::Information, QStringLiteral("OK"),
                                      QStringLiteral("Show this again"));
    // If the label were narrower than its widest line, that line would wrap and the height check
    // below would fail too.
    QVERIFY2(labelWidth >= widestLine, qPrintable(QStringLiteral("%1 < %2").arg(labelWidth).arg(widestLine)));
    // Five lines, none wrapped into a sixth.
    QVERIFY2(textHeight < 6 * lineHeight, qPrintable(QStringLiteral("%1 / %2").arg(textHeight).arg(lineHeight)));
  }
};

// QTEST_MAIN creates the QApplication that the modal boxes and their event loops need.
QTEST_MAIN(TestQMessageBoxPrompter)
#include "tst_qmessageboxprompter.moc"
