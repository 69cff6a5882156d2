#include "core/catalogue.h"

namespace {
struct Entry {
  Msg id;
  const char* utf8;
};
constexpr Entry kEnglish[] = {
#define SL_TEXT(id, text) {Msg::id, text},
#include "core/catalogue_texts.h"
#undef SL_TEXT
};
// What the local library's build shows instead of the texts that name iTunes as the library or a
// drive letter; every other slot is shared.
constexpr Entry kEnglishLocalLibrary[] = {
#define SL_LOCAL_TEXT(id, text) {Msg::id, text},
#include "core/catalogue_locallibrary_texts.h"
#undef SL_LOCAL_TEXT
};
}  // namespace

void Catalogue::load(const QString& language, const QString& versionText, LibraryBackend backend) {
  for (auto& t : texts_) t.clear();
  backend_ = backend;
  // English is the only catalogue; other codes fall back to it rather than showing blank captions.
  Q_UNUSED(language);
  const auto fill = [this](const Entry& e) {
    QString text = QString::fromUtf8(e.utf8);
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    texts_[static_cast<int>(e.id)] = text;
  };
  for (const Entry& e : kEnglish) fill(e);
  if (backend == LibraryBackend::LocalLibrary)
    for (const Entry& e : kEnglishLocalLibrary) fill(e);
  texts_[static_cast<int>(Msg::ProgramNameAndVersion)] = text(Msg::ProgramName) + QLatin1Char(' ') + versionText;
}

QString Catalogue::driveText(const QString& root, const QString& label) const {
  if (backend_ == LibraryBackend::iTunes || label.isEmpty()) return root;
  return label + QStringLiteral(" (") + root + QLatin1Char(')');
}

QString Catalogue::format(Msg id, const QStringList& args) const { return formatText(text(id), args); }

QString formatText(const QString& pattern, const QStringList& args) {
  QString out;
  out.reserve(pattern.size() + 32);
  qsizetype next = 0;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern.at(i);
    if (c == QLatin1Char('%') && i + 1 < pattern.size()) {
      const QChar spec = pattern.at(i + 1);
      if (spec == QLatin1Char('%')) {
        out += QLatin1Char('%');
        ++i;
        continue;
      }
      if ((spec == QLatin1Char('s') || spec == QLatin1Char('d') || spec == QLatin1Char('u')) && next < args.size()) {
        out += args.at(next++);
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}
