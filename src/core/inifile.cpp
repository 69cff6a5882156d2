/*
 * Splits the file into lines that each keep their own line end, changes only the lines that
 * setValue touches, and joins them back, so toBytes(fromBytes(b)) reproduces b byte for byte.
 * findSection finds a section's range of lines, and findKey searches that range; value and
 * setValue both build on these two. Each lookup scans the lines afresh, and the first match wins.
 */
#include "core/inifile.h"

#include "platform/atomicfile.h"

#include <QFile>

namespace {
// Line end for every line that setValue adds, and for a last line without one that gets a new line
// after it.
const QByteArray kCrLf("\r\n");

// An editor may have saved the file with a UTF-8 byte-order mark in front of the first section.
QByteArray withoutBom(const QByteArray& text) { return text.startsWith("\xEF\xBB\xBF") ? text.mid(3) : text; }

// The name of a section header line, or nullopt when the line is none.
std::optional<QByteArray> sectionName(const QByteArray& line) {
  // The mark is removed only for this check; the line's text keeps it, so it is written back
  // unchanged.
  const QByteArray t = withoutBom(line).trimmed();
  if (!t.startsWith('[')) return std::nullopt;
  const qsizetype close = t.indexOf(']');
  if (close < 0) return std::nullopt;
  // Text after ']' is ignored and blanks inside are trimmed: "[ Main ] ; note" gives "Main".
  return t.mid(1, close - 1).trimmed();
}

bool sameName(const QByteArray& a, const QByteArray& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
}  // namespace

// Example: "a\r\nb" becomes {"a", CR LF} and {"b", no end}; a trailing "\n" adds no empty last
// line.
IniFile IniFile::fromBytes(const QByteArray& bytes) {
  IniFile ini;
  qsizetype start = 0;
  while (start < bytes.size()) {
    const qsizetype lf = bytes.indexOf('\n', start);
    if (lf < 0) {
      ini.lines_.append({bytes.mid(start), QByteArray()});
      break;
    }
    // lf > start keeps an empty line ("\n" at start) from reading the previous line's last byte as
    // its CR.
    const bool cr = lf > start && bytes.at(lf - 1) == '\r';
    const qsizetype textEnd = cr ? lf - 1 : lf;
    ini.lines_.append({bytes.mid(start, textEnd - start), cr ? kCrLf : QByteArray("\n")});
    start = lf + 1;
  }
  return ini;
}

std::optional<IniFile> IniFile::load(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  // One byte more than allowed tells a file that grew past the limit since it was opened.
  const QByteArray bytes = file.read(kLargestFileBytes + 1);
  // Bytes read before a read error are discarded along with the file.
  if (file.error() != QFileDevice::NoError || bytes.size() > kLargestFileBytes) return std::nullopt;
  return fromBytes(bytes);
}

QByteArray IniFile::toBytes() const {
  QByteArray out;
  for (const Line& line : lines_) out += line.text + line.ending;
  return out;
}

bool IniFile::save(const QString& path) const { return replaceFileAtomically(path, toBytes()); }

// Lines before the first header belong to no section. A later section of the same name is never
// searched. The range ends at the next header or at the end of the file.
std::optional<std::pair<qsizetype, qsizetype>> IniFile::findSection(const QByteArray& section) const {
  for (qsizetype i = 0; i < lines_.size(); ++i) {
    const auto name = sectionName(lines_[i].text);
    if (!name || !sameName(*name, section)) continue;
    qsizetype end = i + 1;
    while (end < lines_.size() && !sectionName(lines_[end].text)) ++end;
    return std::make_pair(i, end);
  }
  return std::nullopt;
}

// Lines without '=' are skipped; a key is the trimmed text before the first '='.
std::optional<qsizetype> IniFile::findKey(qsizetype begin, qsizetype end, const QByteArray& key) const {
  for (qsizetype i = begin; i < end; ++i) {
    const QByteArray& text = lines_[i].text;
    const qsizetype eq = text.indexOf('=');
    if (eq < 0) continue;
    if (sameName(text.left(eq).trimmed(), key)) return i;
  }
  return std::nullopt;
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const {
  const auto range = findSection(section.toUtf8());
  if (!range) return std::nullopt;
  const auto at = findKey(range->first + 1, range->second, key.toUtf8());
  if (!at) return std::nullopt;
  const QByteArray& text = lines_[*at].text;
  // Everything after the first '=' is the value: "k = a=b" gives "a=b".
  return QString::fromUtf8(text.mid(text.indexOf('=') + 1).trimmed());
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
  const QByteArray keyLine = key.toUtf8() + '=' + value.toUtf8();
  auto range = findSection(section.toUtf8());
  if (range) {
    if (const auto at = findKey(range->first + 1, range->second, key.toUtf8())) {
      // Only the text is replaced; the line keeps its old line end.
      lines_[*at].text = keyLine;
      return;
    }
  }
  qsizetype insertAt;
  if (range) {
    // Blank lines that separate this section from the next one stay below the new key.
    insertAt = range->second;
    while (insertAt > range->first + 1 && lines_[insertAt - 1].text.trimmed().isEmpty()) --insertAt;
  } else {
    insertAt = lines_.size();
  }
  // Without this, a new line would be glued onto a last line that had no line end.
  if (insertAt > 0 && lines_[insertAt - 1].ending.isEmpty()) lines_[insertAt - 1].ending = kCrLf;
  // A new header goes to the end of the file; insertAt++ puts the key right below it.
  if (!range) lines_.insert(insertAt++, {'[' + section.toUtf8() + ']', kCrLf});
  lines_.insert(insertAt, {keyLine, kCrLf});
}
