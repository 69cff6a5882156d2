#pragma once
// Progress of a command-line run on standard error. On a terminal one live line shows songs,
// bytes and the time left and is redrawn in place, with the run's log lines printed above it;
// elsewhere (a pipe, a file) every log line and one line per song are printed plainly, so the
// record stays readable.

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include "copy/copyrun.h"

class ProgressLine {
 public:
  ProgressLine(QTextStream& err, bool live);
  ~ProgressLine();

  void logLines(const QStringList& lines);
  void update(const CopyProgress& progress);
  // Removes the live line, so that what follows starts on a clean line.
  void finish();

  // The live line's text; the time left is left out until enough bytes are through to judge it.
  static QString text(const CopyProgress& progress, qint64 elapsedMs);

 private:
  void draw();
  void erase();

  QTextStream& err_;
  const bool live_;
  QElapsedTimer started_;
  QElapsedTimer lastDrawn_;
  CopyProgress current_;
  int lastSong_ = -1;
  bool shown_ = false;
};
