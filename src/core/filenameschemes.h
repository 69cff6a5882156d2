#pragma once
// The preset tables of the custom naming scheme: the folder presets and the file-name presets that the
// naming settings page offers. The last entry of each table is the "Custom" preset, the only one whose
// format the user may type.

#include <QList>
#include <QString>

class Catalogue;

struct TFilenameSchemes {
  QString Caption;       // shown in the preset list
  QString FormatString;  // "%" variables for song fields, "\" between folders
  bool Editable = false;
};

inline constexpr int FolderSchemeCount = 6;
inline constexpr int FilenameSchemeCount = 8;

// The six folder presets in list order, captions from the catalogue.
QList<TFilenameSchemes> FolderSchemes(const Catalogue& catalogue);
// The eight file-name presets in list order, captions from the catalogue.
QList<TFilenameSchemes> FilenameSchemes(const Catalogue& catalogue);

// Format string and editability of one preset, for code that needs no captions (the settings'
// defaults and their repair). index must lie in 0..count-1.
QString FolderSchemeFormat(int index);
bool FolderSchemeEditable(int index);
QString FilenameSchemeFormat(int index);
bool FilenameSchemeEditable(int index);
