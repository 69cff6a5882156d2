/*
 * Holds the two preset tables, folder and file-name, as constant rows in list order, and serves
 * them in two ways: buildTable turns a whole table into captioned entries for the settings page,
 * while presetAt gives the format or editability of one row by index for code that needs no
 * captions.
 */
#include "core/filenameschemes.h"

#include <QtGlobal>

#include "core/catalogue.h"

namespace {
// One preset row; format is a UTF-16 literal that is turned into a QString each time a table or a
// single format is asked for.
struct Preset {
  Msg caption;
  const char16_t* format;
  bool editable;
};

// The "Custom" entries start out with the format of a useful preset so that the user edits from
// something that works.
constexpr Preset kFolderPresets[FolderSchemeCount] = {
    {Msg::FolderSchemeArtistAlbum, u"%A\\%U", false},
    {Msg::FolderSchemeAlbumArtist, u"%U\\%A", false},
    {Msg::FolderSchemeGenreArtistAlbum, u"%G\\%A\\%U", false},
    {Msg::FolderSchemeGenreAlbumArtist, u"%G\\%U\\%A", false},
    {Msg::FolderSchemeNone, u"", false},
    {Msg::NamingSchemeCustom, u"%A\\%U", true},
};

// As in the folder table, the last row is the editable "Custom" one; its starting format equals
// the iTunes default row's, "%D %T %S".
constexpr Preset kFilenamePresets[FilenameSchemeCount] = {
    {Msg::FilenameSchemeTracknumberSongname, u"%T %S", false},
    {Msg::FilenameSchemeTracknumberDashSongname, u"%T - %S", false},
    {Msg::FilenameSchemeDiscTrackSongname, u"%D - %T - %S", false},
    {Msg::FilenameSchemeArtistSongname, u"%A - %S", false},
    {Msg::FilenameSchemeArtistAlbumSongname, u"%A - %U - %S", false},
    {Msg::FilenameSchemeGenreArtistAlbumSongname, u"%G - %A - %U - %S", false},
    {Msg::FilenameSchemeiTunesDefault, u"%D %T %S", false},
    {Msg::NamingSchemeCustom, u"%D %T %S", true},
};

// Copies every row in array order, so an entry's list index equals its preset index; captions come
// from the catalogue passed in, looked up on each call.
template <std::size_t N>
QList<TFilenameSchemes> buildTable(const Preset (&presets)[N], const Catalogue& catalogue) {
  QList<TFilenameSchemes> table;
  table.reserve(N);
  for (const Preset& p : presets) table.append({catalogue.text(p.caption), QString::fromUtf16(p.format), p.editable});
  return table;
}

// The index range is the caller's precondition; only Q_ASSERT checks it here.
template <std::size_t N>
const Preset& presetAt(const Preset (&presets)[N], int index) {
  Q_ASSERT(index >= 0 && index < static_cast<int>(N));
  return presets[index];
}
}  // namespace

QList<TFilenameSchemes> FolderSchemes(const Catalogue& catalogue) { return buildTable(kFolderPresets, catalogue); }

QList<TFilenameSchemes> FilenameSchemes(const Catalogue& catalogue) { return buildTable(kFilenamePresets, catalogue); }

// Example: index 5 gives "%A\%U" and FolderSchemeEditable(5) is true, the "Custom" row.
QString FolderSchemeFormat(int index) { return QString::fromUtf16(presetAt(kFolderPresets, index).format); }

bool FolderSchemeEditable(int index) { return presetAt(kFolderPresets, index).editable; }

QString FilenameSchemeFormat(int index) { return QString::fromUtf16(presetAt(kFilenamePresets, index).format); }

bool FilenameSchemeEditable(int index) { return presetAt(kFilenamePresets, index).editable; }
