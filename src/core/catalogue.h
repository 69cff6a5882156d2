#pragma once
// Every word the program shows or logs comes from here; code never spells a user-visible text.

#include <QString>
#include <QStringList>
#include <array>

enum class Msg : int {
#define SL_TEXT(id, text) id,
#include "core/catalogue_texts.h"
#undef SL_TEXT
  ProgramNameAndVersion,  // computed at load: program name, one blank, version text
  Count
};

class Catalogue {
 public:
  // Fills every slot for the language; "ENG" is the only one shipped. May be called again.
  void load(const QString& language, const QString& versionText);
  // The slot's text; an empty string for slots without a text.
  const QString& text(Msg id) const { return texts_[static_cast<int>(id)]; }
  // The slot's text with its %s/%d/%u placeholders filled in order.
  QString format(Msg id, const QStringList& args) const;

 private:
  std::array<QString, static_cast<int>(Msg::Count)> texts_;
};

// Fills %s, %d and %u in order with args (already rendered by the caller); "%%" is one percent sign.
// A placeholder without an argument is left as it stands.
QString formatText(const QString& pattern, const QStringList& args);
