#include "core/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QtEndian>
#include <optional>

#include "core/catalogue.h"
#include "platform/atomicfile.h"
#include "platform/filelock.h"
#include "platform/prompter.h"

namespace {

const QByteArray kByteOrderMark("\xFF\xFE", 2);
const QByteArray kLineBreak("\r\0\n\0", 4);

void appendUtf16Le(QByteArray& out, const QString& text) {
  const qsizetype at = out.size();
  out.resize(at + text.size() * 2);
  qToLittleEndian<char16_t>(text.utf16(), text.size(), out.data() + at);
}

// Keeps every code unit as it stands, so that a file this program wrote reads back unchanged; a
// dangling odd byte at the end (a cut-off file) is dropped.
QString fromUtf16(QByteArrayView bytes, bool littleEndian) {
  QString text(bytes.size() / 2, Qt::Uninitialized);
  if (littleEndian) {
    qFromLittleEndian<char16_t>(bytes.data(), text.size(), text.data());
  } else {
    qFromBigEndian<char16_t>(bytes.data(), text.size(), text.data());
  }
  return text;
}

// Logs of this program always carry the UTF-16 mark. Anything else was written by another tool or
// an editor: UTF-8 is today's usual choice, and Latin-1 reads any byte sequence, so an old ANSI log
// still comes back legibly rather than as replacement characters.
QString decodeLogFile(QByteArrayView bytes) {
  if (bytes.startsWith("\xFF\xFE")) return fromUtf16(bytes.sliced(2), true);
  if (bytes.startsWith("\xFE\xFF")) return fromUtf16(bytes.sliced(2), false);
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (utf8.hasError()) return QString::fromLatin1(bytes);
  return text;
}

constexpr qint64 kConvertChunkBytes = 1024 * 1024;

// Cuts a piece of UTF-8 so that no character is split: the bytes of a character that runs past the
// end of chunk are handed back in carry for the next piece.
QByteArray wholeUtf8Characters(QByteArray chunk, QByteArray& carry, bool last) {
  chunk.prepend(carry);
  carry.clear();
  if (last) return chunk;
  qsizetype lead = chunk.size() - 1;
  // A character has at most four bytes: look back at most three continuation bytes for its lead.
  while (lead >= 0 && chunk.size() - lead <= 4 && (uchar(chunk.at(lead)) & 0xC0) == 0x80) --lead;
  if (lead < 0 || chunk.size() - lead > 4) return chunk;
  const uchar first = uchar(chunk.at(lead));
  const qsizetype length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
  if (lead + length <= chunk.size()) return chunk;
  carry = chunk.mid(lead);
  chunk.truncate(lead);
  return chunk;
}

enum class ForeignEncoding { Utf16Le, Utf16Be, Utf8, Latin1 };

// How decodeLogFile would read the file, found by reading it piece by piece.
ForeignEncoding foreignEncodingOf(QFile& file, qint64& start) {
  file.seek(0);
  const QByteArray head = file.read(3);
  start = 0;
  if (head.startsWith("\xFF\xFE")) return start = 2, ForeignEncoding::Utf16Le;
  if (head.startsWith("\xFE\xFF")) return start = 2, ForeignEncoding::Utf16Be;
  if (head.startsWith("\xEF\xBB\xBF")) start = 3;
  file.seek(start);
  QByteArray carry;
  while (!file.atEnd()) {
    const QByteArray piece = wholeUtf8Characters(file.read(kConvertChunkBytes), carry, file.atEnd());
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // The decoded text is made only when asked for; the error shows once it is.
    const QString decoded = utf8.decode(piece);
    if (utf8.hasError()) return ForeignEncoding::Latin1;
  }
  return ForeignEncoding::Utf8;
}

// Writes text to out in UTF-16 LE with every line break made CR LF; a CR that ends one piece may be
// followed by the LF that starts the next, so it waits in pendingCr.
bool writeNormalised(QSaveFile& out, const QString& text, bool& pendingCr, bool& wroteText) {
  if (!text.isEmpty()) wroteText = true;
  QString normalised;
  normalised.reserve(text.size() + 16);
  for (const QChar c : text) {
    if (pendingCr) {
      normalised += QLatin1String("\r\n");
      pendingCr = false;
      if (c == QLatin1Char('\n')) continue;
    }
    if (c == QLatin1Char('\r'))
      pendingCr = true;
    else if (c == QLatin1Char('\n'))
      normalised += QLatin1String("\r\n");
    else
      normalised += c;
  }
  if (normalised.isEmpty()) return true;
  QByteArray bytes;
  appendUtf16Le(bytes, normalised);
  return out.write(bytes) == bytes.size();
}

}  // namespace

Log::Log(const Catalogue& catalogue, QString filePath, QObject* parent)
    : QObject(parent), catalogue_(catalogue), filePath_(std::move(filePath)) {}

QStringList Log::splitLines(const QString& text) {
  QStringList out;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
    out << text.mid(start, i - start);
    if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
    start = i + 1;
  }
  out << text.mid(start);
  return out;
}

QByteArray Log::fileBytes(const QStringList& lines) {
  qsizetype units = 0;
  for (const QString& line : lines) units += line.size() + 2;
  QByteArray out;
  out.reserve(kByteOrderMark.size() + units * 2);
  out += kByteOrderMark;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (i > 0) out += kLineBreak;
    appendUtf16Le(out, lines.at(i));
  }
  return out;
}

QString Log::lockPathFor(const QString& logPath) { return logPath + QStringLiteral(".lock"); }

void Log::loadFromFile() {
  if (!QFileInfo(filePath_).isFile()) return;
  // Taken so that a line another process is adding is read whole or not at all; the file is read
  // even without it, since reading changes nothing.
  FileLock lock(lockPathFor(filePath_));
  lock.lock(kLockWait);
  QFile file(filePath_);
  if (!file.open(QIODevice::ReadOnly)) return;
  QString text;
  qint64 size = 0;
  {
    // Each form of the log is let go as soon as the next is made, so the memory a large log takes
    // stays a small multiple of its size.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return;
    lock.unlock();
    size = bytes.size();
    text = decodeLogFile(bytes);
  }
  lines_ = text.isEmpty() ? QStringList() : splitLines(text);
  text.clear();
  firstUnsaved_ = lines_.size();
  lastKnownSize_ = size;
  emit loaded();
}

void Log::AppendLog(const QString& text) {
  const QStringList added = splitLines(text);
  lines_ += added;
  if (!saveUnsavedLines()) logNotSaved_ = true;
  emit linesAppended(added);
}

bool Log::SaveLogReporting(Prompter& prompter) {
  if (saveUnsavedLines()) {
    logNotSaved_ = false;
    return true;
  }
  const QString shownPath = QDir::toNativeSeparators(QFileInfo(filePath_).absoluteFilePath());
  prompter.showMessage(catalogue_.format(Msg::LogNotSavedMessage, {shownPath}), catalogue_.text(Msg::CaptionError),
                       MessageIcon::Information);
  return false;
}

void Log::clearLogfile() {
  if (!QFileInfo(filePath_).isFile()) return;
  FileLock lock(lockPathFor(filePath_));
  if (!lock.lock(kLockWait) || !replaceFileAtomically(filePath_, kByteOrderMark)) return;
  lock.unlock();
  lines_.clear();
  firstUnsaved_ = 0;
  lastKnownSize_ = kByteOrderMark.size();
  emit cleared();
}

void Log::AddSyncMessage(const QString& text) {
  syncMessages_ += splitLines(text);
  lastSyncMessageIsProgress_ = false;
  emit syncMessageAdded(text);
}

void Log::ShowSyncProgress(const QString& line) {
  if (!lastSyncMessageIsProgress_ || syncMessages_.isEmpty()) {
    AddSyncMessage(line);
    lastSyncMessageIsProgress_ = true;
    return;
  }
  syncMessages_.last() = line;
  emit syncMessageReplaced(line);
}

void Log::clearSyncMessages() {
  syncMessages_.clear();
  lastSyncMessageIsProgress_ = false;
  emit syncMessagesCleared();
}

// Brings the lines from firstUnsaved_ on into the file, holding the lock so that no other writer
// changes the file in between:
// - a file in this program's format gets them added to its end, whatever others wrote before;
// - a missing or empty file gets every line this object holds, so what was lost comes back;
// - a file in another encoding, or cut off inside a character, is read as loadFromFile reads it and
//   replaced by its own lines in this format followed by the new ones.
bool Log::saveUnsavedLines() {
  if (filePath_.isEmpty()) {
    firstUnsaved_ = lines_.size();
    return true;
  }
  FileLock lock(lockPathFor(filePath_));
  if (!lock.lock(kLockWait)) return false;

  QFile file(filePath_);
  if (file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::ExistingOnly | QIODevice::Unbuffered)) {
    const qint64 size = file.size();
    if (size > 0 && size % 2 == 0 && file.seek(0) && file.read(kByteOrderMark.size()) == kByteOrderMark)
      return appendUnsaved(file, size);
    if (size > 0) return convertAndAppend(file);
    file.close();
  } else if (QFileInfo::exists(filePath_)) {
    return false;  // a folder in its place, or no right to write it
  }
  // A missing or empty file gets every line this log holds.
  const QByteArray bytes = fileBytes(lines_);
  if (!replaceFileAtomically(filePath_, bytes)) return false;
  firstUnsaved_ = lines_.size();
  lastKnownSize_ = bytes.size();
  return true;
}

// file is not in this program's format: it is rewritten in it piece by piece, read as loadFromFile
// reads it, with the unsaved lines after it. However large the file, only a piece of it is in
// memory at a time, and it is rewritten once; from then on lines are only added to its end.
bool Log::convertAndAppend(QFile& file) {
  qint64 start = 0;
  const ForeignEncoding encoding = foreignEncodingOf(file, start);
  QSaveFile out(filePath_);
  if (!out.open(QIODevice::WriteOnly) || out.write(kByteOrderMark) != kByteOrderMark.size()) return false;
  bool pendingCr = false;
  bool wroteText = false;
  QByteArray carry;
  if (!file.seek(start)) return false;
  while (!file.atEnd()) {
    QByteArray chunk = file.read(kConvertChunkBytes);
    if (file.error() != QFileDevice::NoError) return false;
    QString text;
    switch (encoding) {
      case ForeignEncoding::Utf16Le:
      case ForeignEncoding::Utf16Be:
        // An odd byte waits for its partner; one left at the very end (a cut-off file) is dropped.
        chunk.prepend(carry);
        carry = chunk.size() % 2 ? chunk.right(1) : QByteArray();
        chunk.chop(carry.size());
        text = fromUtf16(chunk, encoding == ForeignEncoding::Utf16Le);
        break;
      case ForeignEncoding::Utf8:
        text = QString::fromUtf8(wholeUtf8Characters(chunk, carry, file.atEnd()));
        break;
      case ForeignEncoding::Latin1:
        text = QString::fromLatin1(chunk);
        break;
    }
    if (!writeNormalised(out, text, pendingCr, wroteText)) return false;
  }
  // A CR at the very end is a line break of its own.
  if (pendingCr && out.write(kLineBreak) != kLineBreak.size()) return false;
  QByteArray added;
  for (qsizetype i = firstUnsaved_; i < lines_.size(); ++i) {
    if (i > firstUnsaved_ || wroteText) added += kLineBreak;
    appendUtf16Le(added, lines_.at(i));
  }
  if (out.write(added) != added.size()) return false;
  const qint64 written = out.size();
  file.close();
  if (!out.commit()) return false;
  firstUnsaved_ = lines_.size();
  lastKnownSize_ = written;
  return true;
}

// file is this program's format, size bytes long and open for appending.
bool Log::appendUnsaved(QFile& file, qint64 size) {
  // A file of the mark alone holds no line, or one empty line: it is the latter when this object
  // left it so and has lines before the new ones.
  const bool breakFirst =
      size > kByteOrderMark.size() || (firstUnsaved_ > 0 && lastKnownSize_ == kByteOrderMark.size());
  QByteArray added;
  for (qsizetype i = firstUnsaved_; i < lines_.size(); ++i) {
    if (i > firstUnsaved_ || breakFirst) added += kLineBreak;
    appendUtf16Le(added, lines_.at(i));
  }
  // One write of the whole record: with the file opened for appending it lands at the end even if
  // a writer that does not take the lock added something meanwhile.
  if (!added.isEmpty() && file.write(added) != added.size()) {
    file.resize(size);
    return false;
  }
  file.close();
  if (file.error() != QFileDevice::NoError) return false;
  firstUnsaved_ = lines_.size();
  lastKnownSize_ = size + added.size();
  return true;
}
