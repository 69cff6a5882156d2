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
}  // namespace

void Catalogue::load(const QString& language, const QString& versionText) {
  for (auto& t : texts_) t.clear();
  // English is the only catalogue; other codes fall back to it rather than showing blank captions.
  Q_UNUSED(language);
  for (const Entry& e : kEnglish) {
    QString text = QString::fromUtf8(e.utf8);
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    texts_[static_cast<int>(e.id)] = text;
  }
  texts_[static_cast<int>(Msg::ProgramNameAndVersion)] = text(Msg::ProgramName) + QLatin1Char(' ') + versionText;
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
