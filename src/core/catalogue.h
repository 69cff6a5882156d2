#pragma once
// Every word the program shows or logs comes from here; code never spells a user-visible text.

#include <QString>
#include <QStringList>
#include <array>

#include "core/librarybackend.h"

enum class Msg : int {
#define SL_TEXT(id, text) id,
#include "core/catalogue_texts.h"
#undef SL_TEXT
  ProgramNameAndVersion,  // computed at load: program name, one blank, version text
  Count
};

class Catalogue {
 public:
  // Fills every slot for the language; "ENG" is the only one shipped. May be called again. The
  // texts that name the music library, or a drive, name the backend's: iTunes gets the documented
  // texts, the local library the replacements of catalogue_locallibrary_texts.h.
  void load(const QString& language, const QString& versionText, LibraryBackend backend = LibraryBackend::iTunes);
  LibraryBackend libraryBackend() const { return backend_; }
  // The slot's text; an empty string for slots without a text.
  const QString& text(Msg id) const { return texts_[static_cast<int>(id)]; }
  // The slot's text with its %s/%d/%u placeholders filled in order.
  QString format(Msg id, const QStringList& args) const;

  // A volume as the drive texts name it: for iTunes its root alone (the drive letter there); for
  // the local library its label and root, "MY IPOD (/media/MYIPOD)", or the root when it has no label.
  QString driveText(const QString& root, const QString& label) const;

 private:
  std::array<QString, static_cast<int>(Msg::Count)> texts_;
  LibraryBackend backend_ = LibraryBackend::iTunes;
};

// Fills %s, %d and %u in order with args (already rendered by the caller); "%%" is one percent sign.
// A placeholder without an argument is left as it stands.
QString formatText(const QString& pattern, const QStringList& args);
