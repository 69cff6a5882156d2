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

  // showStatusText puts a text into the first status panel.
  WindowRunView(QProgressBar& progressBar, std::function<void(const QString&)> showStatusText,
                QObject* parent = nullptr);

  // The window is going and the program with it: from now on every run is told so by
  // pumpMessages and stops at its next item without asking anything.
  void requestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  void setStatusText(const QString& text) override;
  void setProgressRange(qint64 minimum, qint64 maximum) override;
  void setProgressValue(qint64 value) override;
  bool pumpMessages() override;

 private:
  QProgressBar& progressBar_;
  std::function<void(const QString&)> showStatusText_;
  QElapsedTimer sinceLastPump_;
  bool quitRequested_ = false;
};
