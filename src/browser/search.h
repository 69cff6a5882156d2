#pragma once
// The search field: every change of its text lists the songs of the whole library whose chosen
// fields contain the text, ignoring case. Six switches, kept in the settings, choose the fields.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringView>

#include "core/songmodel.h"

class Browser;
class Settings;
class SongGridModel;
class StatusTotals;
struct SettingsValues;

// The switches in the order the fields are tested.
enum class SearchSwitch { Songname, Artist, Album, Composer, Genre, Comment };

// The source indexes, ascending, of the songs in which text occurs in a field whose switch is on.
// Field and text are compared code unit by code unit in their simple Unicode upper case; an empty
// field never matches. Each song is listed once, however many of its fields match.
QList<qint32> findSongs(const SongTable& songs, QStringView text, const SettingsValues& switches);

class Search : public QObject {
  Q_OBJECT
 public:
  // The search registers with the browser, whose clicks clear the text. All references must outlive
  // the search, the browser included.
  Search(Browser& browser, SongGridModel& grid, StatusTotals& totals, Settings& settings, QObject* parent = nullptr);
  ~Search() override;
  Search(const Search&) = delete;
  Search& operator=(const Search&) = delete;

  // The text the field holds.
  const QString& text() const { return text_; }

  // The field's text has become text (typed, pasted, or set by the program); a text equal to the
  // current one is no change. With songs loaded, "Library" becomes the chosen source and the browse
  // lists that are not already full return to their All rows; an empty text shows all songs, any
  // other text the songs found. Announces the new text through textChanged.
  //
  // Only a change of the text chooses "Library": a key that types nothing (an arrow, Tab, a
  // shortcut) must leave the source list and the grid showing the same thing.
  void Edit_SearchChange(const QString& text);
  // A new library is being loaded: the text goes without a search, since the load fills the grid
  // with every song itself and the field must not claim a search that no longer applies.
  void libraryCleared();
  // The "X" button: empties the field. Keyboard focus is the window's to give.
  void Button_Delete_SearchtextClick();
  // A switch was clicked: its setting is written at once and taken for the run even when the file
  // cannot be written; a field holding text is searched again.
  void switchClicked(SearchSwitch which, bool on);
  bool switchState(SearchSwitch which) const;

  // Searches the library with the current text and switches, shows the result in the song grid and
  // updates the totals.
  void SearchSongs();

 signals:
  // The text changed; the window's field should show it (it may already).
  void textChanged(const QString& text);

 private:
  Browser* browser_;
  SongGridModel& grid_;
  StatusTotals& totals_;
  Settings& settings_;
  QString text_;
};
