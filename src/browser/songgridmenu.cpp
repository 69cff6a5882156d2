/*
 * Holds the grid menu's fixed item table and the state of one opening. openOn remembers the
 * clicked row, shows or hides every item, and formats the captions of column-bound items from that
 * row's cell texts; caption then serves those texts until the next opening, and EndPopup hides the
 * items again.
 */
#include "browser/songgridmenu.h"

#include "browser/songgridmodel.h"

const std::array<GridMenuEntry, SongGridMenu::kItemCount>& SongGridMenu::entries() {
  using I = GridMenuItem;
  using M = SongGridModel;
  // Built once, in the same order as GridMenuItem, so entry(item) indexes it by the item's value.
  static const std::array<GridMenuEntry, kItemCount> kEntries = {{
      {I::checkroot, QLatin1StringView("gridpopmenu_checkroot"), I::checkroot, 0, Msg::MenuCheck, -1, true},
      {I::checkall, QLatin1StringView("gridpopmenu_checkall"), I::checkroot, 0, Msg::MenuCheckAllSongs, -1, true},
      {I::checkallartist, QLatin1StringView("gridpopmenu_checkallartist"), I::checkroot, 1, Msg::MenuAllFromArtist,
       M::col_str_artist, true},
      {I::checkallalbum, QLatin1StringView("gridpopmenu_checkallalbum"), I::checkroot, 2, Msg::MenuAllFromAlbum,
       M::col_str_album, true},
      {I::checkallgenre, QLatin1StringView("gridpopmenu_checkallgenre"), I::checkroot, 3, Msg::MenuAllWithGenre,
       M::col_str_genre, true},
      {I::checkallsongname, QLatin1StringView("gridpopmenu_checkallsongname"), I::checkroot, 4,
       Msg::MenuAllWithSongname, M::col_str_title, true},
      {I::uncheckroot, QLatin1StringView("gridpopmenu_uncheckroot"), I::uncheckroot, 1, Msg::MenuUncheck, -1, false},
      {I::uncheckall, QLatin1StringView("gridpopmenu_uncheckall"), I::uncheckroot, 0, Msg::MenuUncheckAllSongs, -1,
       false},
      {I::uncheckallartist, QLatin1StringView("gridpopmenu_uncheckallartist"), I::uncheckroot, 1,
       Msg::MenuAllFromArtist, M::col_str_artist, false},
      {I::uncheckallalbum, QLatin1StringView("gridpopmenu_uncheckallalbum"), I::uncheckroot, 2, Msg::MenuAllFromAlbum,
       M::col_str_album, false},
      {I::uncheckallgenre, QLatin1StringView("gridpopmenu_uncheckallgenre"), I::uncheckroot, 3, Msg::MenuAllWithGenre,
       M::col_str_genre, false},
      {I::uncheckallsongname, QLatin1StringView("gridpopmenu_uncheckallsongname"), I::uncheckroot, 4,
       Msg::MenuAllWithSongname, M::col_str_title, false},
  }};
  return kEntries;
}

void SongGridMenu::openOn(const SongGridModel& grid, int row) {
  // A row outside the grid, such as -1, leaves every item hidden.
  rememberedRow_ = row >= 0 && row < grid.rowCount() ? row : -1;
  if (rememberedRow_ < 0) {
    visible_.fill(false);
    return;
  }
  visible_.fill(true);
  for (const GridMenuEntry& e : entries()) {
    // Skips the two submenus and the two all-songs items, whose captions take no value.
    if (e.column < 0) continue;
    // The value goes into a menu caption, where a single "&" would mark a shortcut and vanish.
    QString value = grid.cellText(rememberedRow_, e.column);
    value.replace(QLatin1Char('&'), QLatin1String("&&"));
    formatted_[size_t(e.item)] = catalogue_.format(e.caption, {value});
  }
}

void SongGridMenu::EndPopup() { visible_.fill(false); }

QString SongGridMenu::caption(GridMenuItem item) const {
  const GridMenuEntry& e = entry(item);
  // Items without a column, and column items not yet formatted, show the catalogue's plain text.
  if (e.column >= 0 && !formatted_[size_t(item)].isEmpty()) return formatted_[size_t(item)];
  return catalogue_.text(e.caption);
}
