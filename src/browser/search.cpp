/*
 * Finds the songs whose chosen fields contain the search text and keeps the search field's text in
 * step with the song grid. findSongs upper-cases the text once through a shared table built on
 * first use, then scans the song table in order, testing each song's switched-on fields in switch
 * order. Search holds the current text. With songs loaded, a change of the text, or a switch click
 * while text is present, refills the grid and updates the totals; textChanged tells the window.
 */
#include "browser/search.h"

#include <QChar>
#include <array>

#include "browser/browser.h"
#include "browser/songgridmodel.h"
#include "browser/statustotals.h"
#include "core/settings.h"

namespace {

// The simple upper case of every UTF-16 code unit, looked up instead of computed per character.
// Surrogate halves, and the rare letters whose upper case lies outside the 16-bit range, stay as
// they are, just as a per-code-unit mapping leaves them.
class UpperCaseTable {
 public:
  UpperCaseTable() {
    // One entry per code unit from 0 to 0xFFFF, so any char16_t indexes the table directly.
    for (char32_t c = 0; c < table_.size(); ++c) {
      const char32_t upper = QChar::isSurrogate(c) ? c : QChar::toUpper(c);
      table_[c] = upper > 0xFFFF ? char16_t(c) : char16_t(upper);
    }
  }
  const char16_t* data() const { return table_.data(); }

 private:
  std::array<char16_t, 0x10000> table_;
};

const char16_t* upperCase() {
  // A function-local static: built on the first search only and shared by every later one.
  static const UpperCaseTable table;
  return table.data();
}

// pattern is already in upper case.
bool containsUpper(const QString& field, const char16_t* pattern, qsizetype m, const char16_t* upper) {
  const qsizetype n = field.size();
  // The empty-field test comes before the empty-pattern test, so an empty text matches only songs
  // with a non-empty chosen field.
  if (n == 0 || m > n) return false;
  if (m == 0) return true;
  const char16_t* f = reinterpret_cast<const char16_t*>(field.utf16());
  const char16_t first = pattern[0];
  // last = n - m keeps f[i + k] inside the field; e.g. field "ABBA" and pattern "BA" try i = 0 to
  // 2 and match at 2.
  for (qsizetype i = 0, last = n - m; i <= last; ++i) {
    // A cheap test of the first unit comes before the inner comparison.
    if (upper[f[i]] != first) continue;
    qsizetype k = 1;
    while (k < m && upper[f[i + k]] == pattern[k]) ++k;
    if (k == m) return true;
  }
  return false;
}

bool switchOf(const SettingsValues& v, SearchSwitch which) {
  switch (which) {
    case SearchSwitch::Songname:
      return v.SearchSongname;
    case SearchSwitch::Artist:
      return v.SearchArtist;
    case SearchSwitch::Album:
      return v.SearchAlbum;
    case SearchSwitch::Composer:
      return v.SearchComposer;
    case SearchSwitch::Genre:
      return v.SearchGenre;
    case SearchSwitch::Comment:
      return v.SearchComment;
  }
  // Reached only by a value outside the enumeration.
  return false;
}

QLatin1StringView keyOf(SearchSwitch which) {
  switch (which) {
    case SearchSwitch::Songname:
      return SettingsKey::SearchSongname;
    case SearchSwitch::Artist:
      return SettingsKey::SearchArtist;
    case SearchSwitch::Album:
      return SettingsKey::SearchAlbum;
    case SearchSwitch::Composer:
      return SettingsKey::SearchComposer;
    case SearchSwitch::Genre:
      return SettingsKey::SearchGenre;
    case SearchSwitch::Comment:
      return SettingsKey::SearchComment;
  }
  // Reached only by a value outside the enumeration.
  return SettingsKey::SearchSongname;
}

}  // namespace

QList<qint32> findSongs(const SongTable& songs, QStringView text, const SettingsValues& switches) {
  const char16_t* upper = upperCase();
  const qsizetype m = text.size();
  std::u16string pattern(size_t(m), u'\0');
  // The text goes through the same table as the fields, so both sides are compared in the same
  // form.
  for (qsizetype k = 0; k < m; ++k) pattern[size_t(k)] = upper[text.at(k).unicode()];

  // The fields in the order they are tested; a song stops at its first match.
  QString TSingleSongInfo::*fields[6];
  int fieldCount = 0;
  // Example: with Artist and Genre on, fields holds {Artist, Genre} and fieldCount is 2; with no
  // switch on, no song is found.
  if (switches.SearchSongname) fields[fieldCount++] = &TSingleSongInfo::Title;
  if (switches.SearchArtist) fields[fieldCount++] = &TSingleSongInfo::Artist;
  if (switches.SearchAlbum) fields[fieldCount++] = &TSingleSongInfo::Album;
  if (switches.SearchComposer) fields[fieldCount++] = &TSingleSongInfo::Composer;
  if (switches.SearchGenre) fields[fieldCount++] = &TSingleSongInfo::Genre;
  if (switches.SearchComment) fields[fieldCount++] = &TSingleSongInfo::Comment;

  QList<qint32> found;
  const qsizetype n = songs.size();
  for (qsizetype s = 0; s < n; ++s) {
    const TSingleSongInfo& song = songs.at(s);
    for (int f = 0; f < fieldCount; ++f) {
      if (containsUpper(song.*fields[f], pattern.data(), m, upper)) {
        // Source indexes come out ascending because songs are scanned in table order.
        found.append(qint32(s));
        break;
      }
    }
  }
  return found;
}

Search::Search(Browser& browser, SongGridModel& grid, StatusTotals& totals, Settings& settings, QObject* parent)
    : QObject(parent), browser_(&browser), grid_(grid), totals_(totals), settings_(settings) {
  // The browser clears the text through this same path, so its clicks also re-select the library
  // and refill the grid.
  browser.setSearchClearer([this] { Edit_SearchChange(QString()); });
  // Once the browser is gone the pointer is cleared, so neither a text change nor the destructor
  // touches it.
  connect(&browser, &QObject::destroyed, this, [this] { browser_ = nullptr; });
}

Search::~Search() {
  // Unregisters the clearer, whose lambda captures this.
  if (browser_) browser_->setSearchClearer({});
}

void Search::Edit_SearchChange(const QString& text) {
  // Returns without a signal as well: the field already shows this text.
  if (text == text_) return;
  text_ = text;
  // With no songs loaded the text is only stored and announced, and the grid is left as it is.
  if (!grid_.songs().isEmpty()) {
    if (browser_) {
      browser_->selectLibrary();
      browser_->resetListsWhereNeeded();
    }
    if (text_.isEmpty()) {
      // false lists every song, not only the checked ones.
      grid_.FillSongGrid(false);
      totals_.UpdateStatusTotals();
    } else {
      SearchSongs();
    }
  }
  emit textChanged(text_);
}

void Search::libraryCleared() {
  // An empty field needs no signal.
  if (text_.isEmpty()) return;
  text_.clear();
  emit textChanged(text_);
}

void Search::Button_Delete_SearchtextClick() { Edit_SearchChange(QString()); }

void Search::switchClicked(SearchSwitch which, bool on) {
  // Written first, because SearchSongs reads the switches back from the settings values.
  settings_.writeBool(keyOf(which), on);
  if (!text_.isEmpty()) SearchSongs();
}

bool Search::switchState(SearchSwitch which) const { return switchOf(settings_.values(), which); }

void Search::SearchSongs() {
  grid_.setRows(findSongs(grid_.songs(), text_, settings_.values()));
  totals_.UpdateStatusTotals();
}
