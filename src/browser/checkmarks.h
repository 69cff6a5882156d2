#pragma once
// Every way the user sets or clears check marks on the manual page: a click or the Space key on a
// song row, the check and uncheck commands of the song grid's menu, the check box of a playlist or
// of the library in the source list (with the question it may raise), and the one-time hint on the
// menu. The songs and playlists hold the marks; the grid and the source list only show them.

#include <QObject>

#include "browser/songgridmenu.h"
#include "core/songmodel.h"

class Catalogue;
class Prompter;
class Settings;
class SongGridModel;
class StatusTotals;

class CheckMarks : public QObject {
  Q_OBJECT
 public:
  CheckMarks(SongGridModel& grid, PlaylistTable& playlists, SongGridMenu& menu, StatusTotals& totals,
             const Catalogue& catalogue, Prompter& prompter, Settings& settings, QObject* parent = nullptr);

  // A left click in the Copy cell of row (anywhere in the cell) or the Space key on the selected
  // row: inverts the mark of the row's song and updates the totals. -1 (no row) does nothing.
  void invertRowMark(int row);

  // A command of the song grid's menu: sets (check items) or clears (uncheck items) the marks of
  // every row, or of the rows whose artist, album, genre or song name equals that of the row the
  // menu was opened on. Acts on the rows shown only. Updates the totals.
  void menuCommand(GridMenuItem item);

  // The check box of source row k was clicked after the view switched to that row: inverts the mark
  // of playlist entry k (entry 0 is the library) and carries it to the rows of the song grid and, for
  // the library, to every playlist; clearing a mark asks first whether the songs should follow when
  // some are checked. The caller updates the totals.
  void CheckPlaylist(int sourceRow);

  // After each load attempt: the hint on the grid's menu, unless the user has switched it off. Its
  // "Show this again" box, unticked once, switches it off for good.
  void ShowCheckHint();

 signals:
  // Marks of playlist entries changed; the source list repaints its check boxes.
  void playlistMarksChanged();

 private:
  void setPlaylistMarksFromRowOne(bool value);

  SongGridModel& grid_;
  PlaylistTable& playlists_;
  SongGridMenu& menu_;
  StatusTotals& totals_;
  const Catalogue& catalogue_;
  Prompter& prompter_;
  Settings& settings_;
};
