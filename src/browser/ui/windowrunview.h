#pragma once
// What a long run drives in the window: the first status panel, the progress bar and the message
// pump. Runs pump after every small step, far more often than a screen can show anything, so the
// pump processes window messages at most every few milliseconds and otherwise only answers whether
// the program is to end, which it is once the window has been closed; runs then stop at their next
// pump.

#include <QElapsedTimer>
#include <QObject>
#include <functional>

#include "core/runview.h"

class QProgressBar;
class QWidget;

class WindowRunView : public QObject, public RunView {
  Q_OBJECT
 public:
  // Pending window messages are processed at most this often during a run.
  static constexpr qint64 kPumpIntervalMs = 15;
  // More than the nesting depth of the window's layouts.
  static constexpr int kLayoutLevels = 24;

  // showStatusText puts a text into the first status panel.
  WindowRunView(QProgressBar& progressBar, std::function<void(const QString&)> showStatusText,
                QObject* parent = nullptr);

  // Lays the window out completely before anything is painted. A change deep inside the window
  // (a panel shown or hidden, a list emptied) is laid out one level further up at each pass of the
  // event loop, and every tab page on the way repaints all of itself when its turn comes: without
  // this, a run's pumps would repaint the whole window once per level, one after the other.
  static void settleLayouts();

  // The window is going and the program with it: from now on every run is told so by
  // pumpMessages and stops at its next item without asking anything.
  void requestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  void setStatusText(const QString& text) override;
  bool showsStatusText() const override { return true; }
  void setProgressRange(qint64 minimum, qint64 maximum) override;
  void setProgressValue(qint64 value) override;
  bool pumpMessages() override;

 private:
  QProgressBar& progressBar_;
  std::function<void(const QString&)> showStatusText_;
  QElapsedTimer sinceLastPump_;
  bool quitRequested_ = false;
};
