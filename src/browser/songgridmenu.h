#pragma once
// The song grid's pop-up menu: two submenus ("Check", "Uncheck") of five items each, all hidden
// until a right click on a row shows them with captions made from that row. The window builds its
// actions from entries() and reads visibility and captions from here when the menu opens.

#include <QLatin1StringView>
#include <QString>
#include <array>

#include "core/catalogue.h"

class SongGridModel;

enum class GridMenuItem : int {
  checkroot,
  checkall,
  checkallartist,
  checkallalbum,
  checkallgenre,
  checkallsongname,
  uncheckroot,
  uncheckall,
  uncheckallartist,
  uncheckallalbum,
  uncheckallgenre,
  uncheckallsongname,
  Count
};

struct GridMenuEntry {
  GridMenuItem item;
  QLatin1StringView name;  // gridpopmenu_...
  // The submenu the item belongs to; the submenus themselves name their own item.
  GridMenuItem root;
  // Place in its submenu: 0 = all songs, 1 = artist, 2 = album, 3 = genre, 4 = song name; the
  // submenus have their place in the menu bar (0 = check, 1 = uncheck).
  int position;
  Msg caption;
  // The song-grid column whose text in the remembered row fills the caption's %s; -1 for none.
  int column;
  // What the item sets the marks to (meaningless for the submenus).
  bool checks;
};

class SongGridMenu {
 public:
  static constexpr int kItemCount = int(GridMenuItem::Count);
  // In menu order: the check submenu, its five items, the uncheck submenu, its five items.
  static const std::array<GridMenuEntry, kItemCount>& entries();
  static const GridMenuEntry& entry(GridMenuItem item) { return entries()[size_t(item)]; }
  static bool isSubmenu(GridMenuItem item) {
    return item == GridMenuItem::checkroot || item == GridMenuItem::uncheckroot;
  }

  explicit SongGridMenu(const Catalogue& catalogue) : catalogue_(catalogue) {}

  // A right click in the grid, on row (or -1 below the rows): remembers the row; on a row every
  // item becomes visible and enabled and the eight formatted captions take that row's texts.
  void openOn(const SongGridModel& grid, int row);
  // The menu has closed: every item is hidden again. The remembered row stays.
  void EndPopup();

  int rememberedRow() const { return rememberedRow_; }
  // Visible items are enabled too; hidden ones are neither.
  bool isVisible(GridMenuItem item) const { return visible_[size_t(item)]; }
  // The item's caption as a menu shows it ("&" marks the shortcut letter).
  QString caption(GridMenuItem item) const;

 private:
  const Catalogue& catalogue_;
  int rememberedRow_ = -1;
  std::array<bool, kItemCount> visible_{};
  std::array<QString, kItemCount> formatted_;
};
