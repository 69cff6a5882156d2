/*
 * Cuts names to a UTF-16 or byte budget on grapheme boundaries. QTextBoundaryFinder steps back
 * from a cut point, and QFile::encodeName measures bytes in the file system's encoding;
 * cutNameToBytes builds on cutToBytes to keep the extension whole.
 */
#include "copy/namecuts.h"

#include <QFile>
#include <QTextBoundaryFinder>

namespace {

// The last character boundary of text at or before position.
qsizetype boundaryAtOrBefore(const QString& text, qsizetype position) {
  // The two clamped cases return without building a boundary finder.
  if (position >= text.size()) return text.size();
  if (position <= 0) return 0;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  finder.setPosition(position);
  if (finder.isAtBoundary()) return position;
  // A position inside a grapheme moves back to its start; a failed search (-1) clamps to 0.
  const qsizetype before = finder.toPreviousBoundary();
  return before < 0 ? 0 : before;
}

qint64 encodedSize(QStringView text) { return QFile::encodeName(text.toString()).size(); }

}  // namespace

QString cutToUnits(const QString& text, qsizetype units) { return text.left(boundaryAtOrBefore(text, units)); }

QString cutToBytes(const QString& text, qint64 bytes) {
  if (encodedSize(text) <= bytes) return text;
  // Every unit takes at least one byte, so the cut starts at most that many units in and moves back
  // one character at a time.
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  // A negative budget clamps to 0, so the result is then empty.
  qsizetype end = boundaryAtOrBefore(text, qMin<qint64>(text.size(), qMax<qint64>(bytes, 0)));
  finder.setPosition(end);
  while (end > 0 && encodedSize(QStringView(text).left(end)) > bytes) {
    end = finder.toPreviousBoundary();
    if (end < 0) end = 0;
  }
  return text.left(end);
}

QString cutNameToBytes(const QString& name, const QString& extension, qint64 bytes) {
  if (encodedSize(name) <= bytes) return name;
  if (!extension.isEmpty() && name.endsWith(extension) && name.size() > extension.size()) {
    const qint64 room = bytes - encodedSize(extension);
    // If the extension leaves no room, or the base cuts to nothing, the whole name is cut instead.
    // Example: "song.mp3" with 6 bytes gives room 2 and "so.mp3".
    if (room > 0) {
      const QString base = cutToBytes(name.chopped(extension.size()), room);
      if (!base.isEmpty()) return base + extension;
    }
  }
  return cutToBytes(name, bytes);
}

QString withBrokenCharactersReplaced(const QString& text) {
  QString result = text;
  for (qsizetype i = 0; i < result.size(); ++i) {
    const QChar c = result.at(i);
    // A valid pair is skipped as one unit so its low half is not replaced.
    if (c.isHighSurrogate() && i + 1 < result.size() && result.at(i + 1).isLowSurrogate()) {
      ++i;
      continue;
    }
    if (c.isSurrogate()) result[i] = QChar(QChar::ReplacementCharacter);
  }
  return result;
}
