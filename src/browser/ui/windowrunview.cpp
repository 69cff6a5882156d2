/*
 * Forwards a run's status text and progress to the window's panel and bar, and lets the run pump
 * window messages at most once every kPumpIntervalMs while still reporting whether the program is
 * to quit.
 */
#include "browser/ui/windowrunview.h"

#include <QCoreApplication>
#include <QEvent>
#include <QProgressBar>
#include <QWidget>
#include <algorithm>
#include <limits>

namespace {
int clampToInt(qint64 value) {
  // QProgressBar takes int; a value of 3 000 000 000 is held at the int maximum instead of
  // wrapping.
  return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

WindowRunView::WindowRunView(QProgressBar& progressBar, std::function<void(const QString&)> showStatusText,
                             QObject* parent)
    : QObject(parent), progressBar_(progressBar), showStatusText_(std::move(showStatusText)) {}

void WindowRunView::setStatusText(const QString& text) {
  // A view given no status function drops the text.
  if (showStatusText_) showStatusText_(text);
}

void WindowRunView::setProgressRange(qint64 minimum, qint64 maximum) {
  progressBar_.setRange(clampToInt(minimum), clampToInt(maximum));
}

void WindowRunView::setProgressValue(qint64 value) { progressBar_.setValue(clampToInt(value)); }

void WindowRunView::settleLayouts() {
  // Each pass handles the layout requests posted so far, which may post more one level up;
  // repeating kLayoutLevels times lets every level settle.
  for (int level = 0; level < kLayoutLevels; ++level)
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

bool WindowRunView::pumpMessages() {
  // The timer is invalid until the first pump, so the first call always processes messages;
  // afterwards only calls 15 ms or more apart do.
  if (!sinceLastPump_.isValid() || sinceLastPump_.elapsed() >= kPumpIntervalMs) {
    settleLayouts();
    QCoreApplication::processEvents();
    sinceLastPump_.start();
  }
  return quitRequested_;
}
