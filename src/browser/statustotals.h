#pragma once
// The song totals of the status bar: what the song grid shows and what of it is still to be copied,
// and what is checked in the whole library. Recomputed after every change of the view or the marks.

#include <QLocale>
#include <QString>

class Catalogue;
class RunView;
class SongGridModel;

// A byte count as the status texts show megabytes: bytes / 1024 / 1024, rounded to 7 significant
// digits, exactly two decimals, the locale's decimal separator and no digit grouping.
QString megabytesText(qint64 bytes, const QLocale& locale = QLocale());

class StatusTotals {
 public:
  // The grid gives the rows and the song table; the text goes to the view's first status panel.
  StatusTotals(const SongGridModel& grid, const Catalogue& catalogue, RunView& view);
  StatusTotals(const StatusTotals&) = delete;
  StatusTotals& operator=(const StatusTotals&) = delete;

  // One pass over the grid's rows and one over the songs, then the status text.
  void UpdateStatusTotals();

  // Songs of the whole library with ToCopy set and Copied clear, and the sum of their sizes.
  int CheckedCount() const { return checkedCount_; }
  qint64 CheckedBytes() const { return checkedBytes_; }
  // Rows of the grid and the sum of their sizes; a song listed twice counts twice.
  int ShownCount() const { return shownCount_; }
  qint64 ShownBytes() const { return shownBytes_; }
  // Rows of the grid whose song has ToCopy set and Copied clear, and the sum of their sizes.
  int ShownCheckedCount() const { return shownCheckedCount_; }
  qint64 ShownCheckedBytes() const { return shownCheckedBytes_; }
  // The last text written to the status bar by UpdateStatusTotals.
  const QString& text() const { return text_; }

 private:
  const SongGridModel& grid_;
  const Catalogue& catalogue_;
  RunView& view_;
  int checkedCount_ = 0;
  qint64 checkedBytes_ = 0;
  int shownCount_ = 0;
  qint64 shownBytes_ = 0;
  int shownCheckedCount_ = 0;
  qint64 shownCheckedBytes_ = 0;
  QString text_;
};
