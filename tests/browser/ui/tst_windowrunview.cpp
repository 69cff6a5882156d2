#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "browser/ui/windowrunview.h"

namespace {
// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
};

// Lets the window finish whatever it still has to lay out or paint.
void settleByHand() {
  for (int pass = 0; pass < 50; ++pass) QCoreApplication::processEvents();
}
}  // namespace

class TestWindowRunView : public QObject {
  Q_OBJECT
 private slots:
  void aPumpLaysOutAndPaintsAChangeOnce();
};

// A text that grows deep inside nested tab pages, as the window's status texts and lists do during
// a run: the run's first pump lays the whole window out and paints it, so that its later pumps,
// every few milliseconds of the run, find nothing left to repaint.
void TestWindowRunView::aPumpLaysOutAndPaintsAChangeOnce() {
  QWidget window;
  auto* outer = new QTabWidget;
  auto* outerPage = new QWidget;
  auto* inner = new QTabWidget;
  auto* innerPage = new QWidget;
  auto* label = new QLabel(QStringLiteral("Short"));
  auto* progress = new QProgressBar;
  (new QVBoxLayout(innerPage))->addWidget(label);
  inner->addTab(innerPage, QStringLiteral("Inner"));
  (new QVBoxLayout(outerPage))->addWidget(inner);
  outer->addTab(outerPage, QStringLiteral("Outer"));
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(outer);
  layout->addWidget(progress);
  window.resize(400, 300);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  settleByHand();

  WindowRunView view(*progress, [](const QString&) {});
  PaintCounter counter;
  window.installEventFilter(&counter);
  label->setText(QStringLiteral("A much longer text\nover two lines"));
  view.pumpMessages();
  QVERIFY(counter.paints > 0);
  counter.paints = 0;
  settleByHand();
  QCOMPARE(counter.paints, 0);
}

QTEST_MAIN(TestWindowRunView)
#include "tst_windowrunview.moc"
