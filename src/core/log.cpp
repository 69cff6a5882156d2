#include "core/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QtEndian>

#include "core/catalogue.h"
#include "platform/atomicfile.h"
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

void Log::loadFromFile() {
  if (!QFileInfo(filePath_).isFile()) return;
  QFile file(filePath_);
  if (!file.open(QIODevice::ReadOnly)) return;
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return;
  const QString text = decodeLogFile(bytes);
  lines_ = text.isEmpty() ? QStringList() : splitLines(text);
  // The file may be in another encoding or differ in its line breaks: the next line rewrites it.
  written_.valid = false;
  emit loaded();
}

void Log::AppendLog(const QString& text) {
  const qsizetype firstNew = lines_.size();
  const QStringList added = splitLines(text);
  lines_ += added;
  if (!appendToFile(firstNew) && !writeFile()) logNotSaved_ = true;
  emit linesAppended(added);
}

bool Log::SaveLogReporting(Prompter& prompter) {
  if (writeFile()) {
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
  lines_.clear();
  if (!writeFile()) logNotSaved_ = true;
  emit cleared();
}

void Log::AddSyncMessage(const QString& text) {
  syncMessages_ += splitLines(text);
  emit syncMessageAdded(text);
}

void Log::clearSyncMessages() {
  syncMessages_.clear();
  emit syncMessagesCleared();
}

// Replaces the file with all lines. Written beside it and renamed into place, so that a failure
// halfway never leaves the earlier log cut short.
bool Log::writeFile() {
  written_.valid = false;
  const QByteArray bytes = fileBytes(lines_);
  if (!replaceFileAtomically(filePath_, bytes)) return false;
  written_.size = bytes.size();
  rememberWrittenFile(bytes.first(qMin(kProbeBytes, bytes.size())), bytes.last(qMin(kProbeBytes, bytes.size())));
  return true;
}

// Adds the lines from firstNewLine on to the end of the file, which must still hold exactly what this
// object wrote last; the result is byte for byte what writeFile() would produce. Returns false, with
// the file as it was, whenever that cannot be done, so the caller falls back to a full rewrite.
bool Log::appendToFile(qsizetype firstNewLine) {
  if (!written_.valid || !fileUnchangedSinceWritten()) return false;
  written_.valid = false;

  QByteArray added;
  for (qsizetype i = firstNewLine; i < lines_.size(); ++i) {
    if (i > 0) added += kLineBreak;
    appendUtf16Le(added, lines_.at(i));
  }

  QFile file(filePath_);
  if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly | QIODevice::Unbuffered)) return false;
  const qint64 oldSize = written_.size;
  if (file.size() != oldSize) return false;
  // Size and times can survive a rewrite by someone else within one clock tick; the bytes at both
  // ends are a cheap second opinion.
  if (file.read(written_.head.size()) != written_.head) return false;
  if (!file.seek(oldSize - written_.tail.size()) || file.read(written_.tail.size()) != written_.tail) return false;

  if (!file.seek(oldSize) || file.write(added) != added.size() || !file.flush()) {
    file.resize(oldSize);
    return false;
  }
  file.close();
  if (file.error() != QFileDevice::NoError) return false;

  const QByteArray head = written_.head.size() < kProbeBytes
                              ? (written_.head + added).first(qMin(kProbeBytes, written_.head.size() + added.size()))
                              : written_.head;
  const QByteArray joinedTail = written_.tail + added;
  written_.size = oldSize + added.size();
  rememberWrittenFile(head, joinedTail.last(qMin(kProbeBytes, joinedTail.size())));
  return true;
}

bool Log::fileUnchangedSinceWritten() const {
  const QFileInfo info(filePath_);
  return info.isFile() && info.size() == written_.size &&
         info.fileTime(QFileDevice::FileModificationTime) == written_.modified &&
         info.fileTime(QFileDevice::FileMetadataChangeTime) == written_.changed &&
         info.fileTime(QFileDevice::FileBirthTime) == written_.born;
}

// Call with written_.size set to the size just written.
void Log::rememberWrittenFile(const QByteArray& head, const QByteArray& tail) {
  const QFileInfo info(filePath_);
  if (!info.isFile() || info.size() != written_.size) return;
  written_.modified = info.fileTime(QFileDevice::FileModificationTime);
  written_.changed = info.fileTime(QFileDevice::FileMetadataChangeTime);
  written_.born = info.fileTime(QFileDevice::FileBirthTime);
  written_.head = head;
  written_.tail = tail;
  written_.valid = true;
}
