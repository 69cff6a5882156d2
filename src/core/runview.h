#pragma once
// The window parts a long run drives: status texts, progress, the lists and the grid. Every hook
// does nothing by default, so the command line and tests implement only what they watch.

#include <QString>

class RunView {
 public:
  virtual ~RunView() = default;
  // First panel of the main status bar.
  virtual void setStatusText(const QString& text) { (void)text; }
  // Whether the status texts are shown at all: a run that would build one for every song leaves that
  // to a view that shows them.
  virtual bool showsStatusText() const { return false; }
  virtual void setProgressRange(qint64 minimum, qint64 maximum) {
    (void)minimum;
    (void)maximum;
  }
  virtual void setProgressValue(qint64 value) { (void)value; }
  // Empties the source, genre, artist, album and song grids before a load.
  virtual void clearLists() {}
  // Makes the (possibly empty) song grid visible again after a failed load.
  virtual void showSongGrid() {}
  // A load succeeded: fill the browse lists, the song grid and the totals.
  virtual void libraryLoaded() {}
  // Processes pending window messages; returns true once the application has been asked to quit.
  // Called often during runs; an implementation may skip work when it was called very recently.
  virtual bool pumpMessages() { return false; }
};
