#pragma once
// A RunView for tests: remembers every status text, progress step and hook call in order, and can
// answer "quit requested" from a chosen message pump on, to drive the cancellation paths.

#include <QList>
#include <QString>
#include <QStringList>

#include "core/runview.h"

class RecordingRunView : public RunView {
 public:
  void setStatusText(const QString& text) override {
    statusTexts.append(text);
    calls.append(QStringLiteral("status"));
  }
  bool showsStatusText() const override { return showsStatus; }
  void setProgressRange(qint64 minimum, qint64 maximum) override {
    progressMinimum = minimum;
    progressMaximum = maximum;
    calls.append(QStringLiteral("progressRange"));
  }
  void setProgressValue(qint64 value) override { progressValues.append(value); }
  void clearLists() override { calls.append(QStringLiteral("clearLists")); }
  void showSongGrid() override { calls.append(QStringLiteral("showSongGrid")); }
  void libraryLoaded() override { calls.append(QStringLiteral("libraryLoaded")); }
  bool pumpMessages() override {
    ++pumps;
    return quitFromPump > 0 && pumps >= quitFromPump;
  }

  // The pump (counting from 1) from which pumpMessages reports a quit request; 0 never.
  int quitFromPump = 0;
  // Whether the view tells runs that it shows status texts (a window does, the command line not).
  bool showsStatus = true;

  QStringList statusTexts;
  QStringList calls;  // hooks other than progress values and pumps, in order
  qint64 progressMinimum = -1;
  qint64 progressMaximum = -1;
  QList<qint64> progressValues;
  int pumps = 0;
};
