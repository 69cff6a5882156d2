/*
 * Builds one JSON object per line straight into a byte buffer the caller owns. The constructor
 * writes the opening brace. Each add writes its key through key(), which puts a comma before every
 * key but the first, and then the value. end() closes the object and ends the line. Calls must
 * therefore run as constructor, adds, then end, all on the same buffer. Strings are turned from
 * UTF-16 into UTF-8 by hand in appendQuoted, and numbers are written with std::to_chars.
 */
#include "cli/jsonlines.h"

#include <charconv>

namespace {
void appendEscapedUnit(std::string& out, char16_t unit) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xf];
}
}  // namespace

JsonLine::JsonLine(std::string& out) : out_(out) { out_ += '{'; }

void JsonLine::end() { out_ += "}\n"; }

void JsonLine::key(const char* name) {
  // first_ is cleared after the first key, so for example two adds give {"a":1,"b":2} with no
  // leading comma.
  if (!first_) out_ += ',';
  first_ = false;
  out_ += '"';
  out_ += name;  // keys are plain ASCII names
  out_ += "\":";
}

JsonLine& JsonLine::add(const char* name, QStringView value) {
  key(name);
  appendQuoted(out_, value);
  return *this;
}

JsonLine& JsonLine::add(const char* name, qint64 value) {
  key(name);
  appendNumber(out_, value);
  return *this;
}

JsonLine& JsonLine::add(const char* name, bool value) {
  key(name);
  out_ += value ? "true" : "false";
  return *this;
}

JsonLine& JsonLine::add(const char* name, const QList<qint64>& values) {
  key(name);
  out_ += '[';
  for (qsizetype i = 0; i < values.size(); ++i) {
    if (i > 0) out_ += ',';
    appendNumber(out_, values[i]);
  }
  out_ += ']';
  return *this;
}

void JsonLine::appendNumber(std::string& out, qint64 value) {
  // Twenty-four characters hold any qint64 with its sign: the longest value, the minimum, takes
  // twenty.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, size_t(end - digits));
}

void JsonLine::appendQuoted(std::string& out, QStringView value) {
  out += '"';
  const char16_t* units = value.utf16();
  const qsizetype n = value.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t u = units[i];
    // ASCII from 0x20 up passes through as one byte, except the quote and backslash. Other control
    // characters without a short escape fall to appendEscapedUnit.
    if (u < 0x80) {
      if (u >= 0x20 && u != u'"' && u != u'\\') {
        out += char(u);
        continue;
      }
      switch (u) {
        case u'"':
          out += "\\\"";
          break;
        case u'\\':
          out += "\\\\";
          break;
        case u'\n':
          out += "\\n";
          break;
        case u'\r':
          out += "\\r";
          break;
        case u'\t':
          out += "\\t";
          break;
        default:
          appendEscapedUnit(out, u);
      }
    } else if (u < 0x800) {
      out += char(0xc0 | (u >> 6));
      out += char(0x80 | (u & 0x3f));
    } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(units[i + 1])) {
      const char32_t c = QChar::surrogateToUcs4(u, units[++i]);
      out += char(0xf0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3f));
      out += char(0x80 | ((c >> 6) & 0x3f));
      out += char(0x80 | (c & 0x3f));
    } else if (QChar::isSurrogate(u)) {
      appendEscapedUnit(out, u);
    } else {
      // The remaining units, 0x800 to 0xffff outside the surrogate range, take three bytes.
      out += char(0xe0 | (u >> 12));
      out += char(0x80 | ((u >> 6) & 0x3f));
      out += char(0x80 | (u & 0x3f));
    }
  }
  out += '"';
}
