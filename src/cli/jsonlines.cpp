#include "cli/jsonlines.h"

namespace {
bool isUnpairedSurrogate(const QString& value, qsizetype i) {
  const QChar c = value.at(i);
  if (c.isHighSurrogate()) return !(i + 1 < value.size() && value.at(i + 1).isLowSurrogate());
  if (c.isLowSurrogate()) return !(i > 0 && value.at(i - 1).isHighSurrogate());
  return false;
}
}  // namespace

QString JsonLine::quoted(const QString& value) {
  QString out;
  out.reserve(value.size() + 2);
  out += QLatin1Char('"');
  for (qsizetype i = 0; i < value.size(); ++i) {
    const QChar c = value.at(i);
    const char16_t u = c.unicode();
    if (u == '"' || u == '\\') {
      out += QLatin1Char('\\');
      out += c;
    } else if (u == '\n') {
      out += QLatin1String("\\n");
    } else if (u == '\r') {
      out += QLatin1String("\\r");
    } else if (u == '\t') {
      out += QLatin1String("\\t");
    } else if (u < 0x20 || isUnpairedSurrogate(value, i)) {
      // Control characters and unpaired surrogates (the database keeps code units as they are) are
      // escaped so that the output stays valid UTF-8.
      out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
    } else {
      out += c;
    }
  }
  out += QLatin1Char('"');
  return out;
}

void JsonLine::key(const char* name) {
  if (!body_.isEmpty()) body_ += QLatin1Char(',');
  body_ += quoted(QString::fromUtf8(name)) + QLatin1Char(':');
}

JsonLine& JsonLine::add(const char* name, const QString& value) {
  key(name);
  body_ += quoted(value);
  return *this;
}

JsonLine& JsonLine::add(const char* name, qint64 value) {
  key(name);
  body_ += QString::number(value);
  return *this;
}

JsonLine& JsonLine::add(const char* name, bool value) {
  key(name);
  body_ += value ? QLatin1String("true") : QLatin1String("false");
  return *this;
}

JsonLine& JsonLine::addRaw(const char* name, const QString& json) {
  key(name);
  body_ += json;
  return *this;
}
