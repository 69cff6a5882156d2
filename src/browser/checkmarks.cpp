/*
 * Changes the copy marks of songs and playlists in answer to grid clicks, grid menu commands and
 * check-box presses in the source list. Song marks are set through the grid model, and mark
 * changes made from grid clicks and menu commands update the totals. Playlist marks are the ToCopy
 * fields of the playlist table, and playlistMarksChanged tells listeners whenever they change.
 * Unchecking a playlist or the library while songs stay marked asks the user before any song marks
 * are cleared.
 */
#include "browser/checkmarks.h"

#include <algorithm>

#include "browser/songgridmodel.h"
#include "browser/statustotals.h"
#include "core/catalogue.h"
#include "core/settings.h"
#include "platform/prompter.h"

namespace {
const QString kLineBreak = QStringLiteral("\r\n");
}

CheckMarks::CheckMarks(SongGridModel& grid, PlaylistTable& playlists, SongGridMenu& menu, StatusTotals& totals,
                       const Catalogue& catalogue, Prompter& prompter, Settings& settings, QObject* parent)
    : QObject(parent),
      grid_(grid),
      playlists_(playlists),
      menu_(menu),
      totals_(totals),
      catalogue_(catalogue),
      prompter_(prompter),
      settings_(settings) {}

void CheckMarks::invertRowMark(int row) {
  // Rows without a song, that is with a negative source index, are ignored.
  if (grid_.sourceIndex(row) < 0) return;
  grid_.setCopyMark(row, !grid_.copyMark(row));
  totals_.UpdateStatusTotals();
}

void CheckMarks::menuCommand(GridMenuItem item) {
  // Submenu entries and the Count end marker carry no command.
  if (SongGridMenu::isSubmenu(item) || item == GridMenuItem::Count) return;
  const GridMenuEntry& e = SongGridMenu::entry(item);
  // Position 0 entries act on every row. The others set the mark of every row whose cell in the
  // entry's column reads like the remembered row's cell.
  if (e.position == 0) {
    grid_.setCopyMarkOfAllRows(e.checks);
  } else {
    const int row = menu_.rememberedRow();
    if (grid_.sourceIndex(row) < 0) return;
    grid_.setCopyMarkWhere(e.column, grid_.cellText(row, e.column), e.checks);
  }
  totals_.UpdateStatusTotals();
}

void CheckMarks::setPlaylistMarksFromRowOne(bool value) {
  // Starts at 1, which leaves entry 0, the library, untouched.
  for (qsizetype k = 1; k < playlists_.size(); ++k) playlists_[k].ToCopy = value;
  emit playlistMarksChanged();
}

void CheckMarks::CheckPlaylist(int sourceRow) {
  if (sourceRow < 0 || sourceRow >= playlists_.size()) return;
  playlists_[sourceRow].ToCopy = !playlists_[sourceRow].ToCopy;
  const bool marked = playlists_.at(sourceRow).ToCopy;
  // The box shows its new state while the question below is open.
  emit playlistMarksChanged();

  const SongTable& songs = grid_.songs();
  if (sourceRow != 0) {
    // When the call comes through Browser's playlistCheckClicked, the grid already shows this
    // playlist, so all rows are its members.
    if (marked) {
      grid_.setCopyMarkOfAllRows(true);
      return;
    }
    bool someChecked = false;
    // The question is asked only if at least one member song is still marked; out-of-range indexes
    // are skipped.
    for (const TPlaylistItemInfo& member : playlists_.at(sourceRow).Items) {
      const qint32 s = member.SongIndex;
      if (s >= 0 && s < songs.size() && songs.at(s).ToCopy) {
        someChecked = true;
        break;
      }
    }
    if (!someChecked) return;
    const QString text = catalogue_.format(Msg::UncheckPlaylistLine1, {playlists_.at(sourceRow).Name}) + kLineBreak +
                         catalogue_.text(Msg::UncheckPlaylistLine2) + kLineBreak +
                         catalogue_.text(Msg::UncheckPlaylistLine3);
    if (prompter_.askChoice(text, catalogue_.text(Msg::UncheckPlaylistCaption), MessageIcon::Question,
                            catalogue_.text(Msg::ButtonUncheckAll), catalogue_.text(Msg::ButtonDoNothing)))
      grid_.setCopyMarkOfAllRows(false);
    return;
  }

  // Row 0 is the library: checking it marks every grid row and every other playlist.
  if (marked) {
    grid_.setCopyMarkOfAllRows(true);
    setPlaylistMarksFromRowOne(true);
    return;
  }
  // The question is asked only when some song or playlist is still marked. Row 0's own mark was
  // cleared above, so it cannot count here.
  bool someChecked = std::any_of(songs.cbegin(), songs.cend(), [](const TSingleSongInfo& s) { return s.ToCopy; });
  if (!someChecked)
    someChecked = std::any_of(playlists_.cbegin(), playlists_.cend(), [](const TPlaylistInfo& p) { return p.ToCopy; });
  if (!someChecked) return;
  const QString text =
      catalogue_.text(Msg::UncheckLibraryLine1) + kLineBreak + catalogue_.text(Msg::UncheckLibraryLine2);
  if (prompter_.askChoice(text, catalogue_.text(Msg::UncheckLibraryCaption), MessageIcon::Question,
                          catalogue_.text(Msg::ButtonUncheckAll), catalogue_.text(Msg::ButtonDoNothing))) {
    grid_.setCopyMarkOfAllRows(false);
    setPlaylistMarksFromRowOne(false);
  }
}

void CheckMarks::ShowCheckHint() {
  // The hint appears only while its setting is on.
  if (!settings_.values().ShowHintSonglistPopupmenu) return;
  const QString text = catalogue_.text(Msg::CheckHintNowCheck) + kLineBreak + kLineBreak +
                       catalogue_.text(Msg::CheckHintNotice) + kLineBreak + catalogue_.text(Msg::CheckHintPopupMenu) +
                       kLineBreak + catalogue_.text(Msg::CheckHintAnySong);
  const bool showAgain =
      prompter_.showMessageWithShowAgain(text, catalogue_.text(Msg::CheckHintCaption), MessageIcon::Information,
                                         catalogue_.text(Msg::ButtonOk), catalogue_.text(Msg::CheckHintShowAgain));
  // Writing the key also turns the setting off in memory, so a failed write still ends the hint
  // for this run.
  if (!showAgain) settings_.writeBool(SettingsKey::ShowHintSonglistPopupmenu, false);
}
