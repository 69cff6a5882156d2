/*
 * Computes the status line's totals over the grid's rows and over the marked songs among them,
 * plus the marked songs of the whole table, and sends the text built from the shown totals to the
 * run view.
 */
#include "browser/statustotals.h"

#include "browser/songgridmodel.h"
#include "core/catalogue.h"
#include "core/runview.h"

QString megabytesText(qint64 bytes, const QLocale& locale) {
  // Divides by 1024 twice, so 1572864 bytes gives 1.5, shown as 1.50, or as 1,50 with a comma
  // decimal point.
  const double megabytes = double(bytes) / 1024.0 / 1024.0;
  // Seven significant digits are all the texts promise; beyond them a total shows zeros, not noise.
  const double rounded = QString::number(megabytes, 'g', 7).toDouble();
  QString text = QString::number(rounded, 'f', 2);
  const QString point = locale.decimalPoint();
  const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
  if (dot >= 0 && !point.isEmpty()) text.replace(dot, 1, point);
  return text;
}

StatusTotals::StatusTotals(const SongGridModel& grid, const Catalogue& catalogue, RunView& view)
    : grid_(grid), catalogue_(catalogue), view_(view) {}

void StatusTotals::UpdateStatusTotals() {
  const SongTable& songs = grid_.songs();
  const TSingleSongInfo* song = songs.constData();
  const qsizetype songCount = songs.size();

  shownBytes_ = 0;
  shownCheckedCount_ = 0;
  shownCheckedBytes_ = 0;
  const QList<qint32>& rows = grid_.rows();
  for (const qint32 s : rows) {
    if (s < 0 || s >= songCount) continue;
    const TSingleSongInfo& r = song[s];
    shownBytes_ += r.Size;
    // A song counts as checked only while it is marked and not yet copied; a song listed in two
    // rows adds its size twice.
    if (r.ToCopy && !r.Copied) {
      ++shownCheckedCount_;
      shownCheckedBytes_ += r.Size;
    }
  }
  // Counts every row, including rows skipped above because they name no song.
  shownCount_ = int(rows.size());

  checkedCount_ = 0;
  checkedBytes_ = 0;
  for (qsizetype i = 0; i < songCount; ++i) {
    if (song[i].ToCopy && !song[i].Copied) {
      ++checkedCount_;
      checkedBytes_ += song[i].Size;
    }
  }

  const QLocale locale;
  text_ = catalogue_.format(Msg::StatusTotals,
                            {QString::number(shownCount_), megabytesText(shownBytes_, locale),
                             QString::number(shownCheckedCount_), megabytesText(shownCheckedBytes_, locale)});
  view_.setStatusText(text_);
}
