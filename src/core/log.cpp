#include "core/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return;
  lock.unlock();
  const QString text = decodeLogFile(bytes);
  lines_ = text.isEmpty() ? QStringList() : splitLines(text);
  firstUnsaved_ = lines_.size();
  lastKnownSize_ = bytes.size();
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
  FileLock lock(lockPathFor(filePath_));
  if (!lock.lock(kLockWait)) return false;

  // The lines of a file that is not in this program's format; none read means every line of this
  // log goes into a new file.
  std::optional<QStringList> fileLines;
  QFile file(filePath_);
  if (file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::ExistingOnly | QIODevice::Unbuffered)) {
    const qint64 size = file.size();
    if (size > 0 && size % 2 == 0 && file.seek(0) && file.read(kByteOrderMark.size()) == kByteOrderMark)
      return appendUnsaved(file, size);
    if (size > 0) {
      if (!file.seek(0)) return false;
      const QByteArray bytes = file.readAll();
      if (file.error() != QFileDevice::NoError || bytes.size() != size) return false;
      const QString text = decodeLogFile(bytes);
      fileLines = text.isEmpty() ? QStringList() : splitLines(text);
    }
    file.close();
  } else if (QFileInfo::exists(filePath_)) {
    return false;  // a folder in its place, or no right to write it
  }
  const QByteArray bytes = fileBytes(fileLines ? *fileLines + lines_.sliced(firstUnsaved_) : lines_);
  if (!replaceFileAtomically(filePath_, bytes)) return false;
  firstUnsaved_ = lines_.size();
  lastKnownSize_ = bytes.size();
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
