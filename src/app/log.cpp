/*
 * Keeps the log's lines in memory and rewrites the whole file from them on every append, so the
 * file follows the list line for line; synchronisation messages stay in memory and reach the
 * screen only through signals.
 */
#include "app/log.h"

#include <QFile>

#include "app/catalogue.h"
#include "platform/prompter.h"

Log::Log(const Catalogue& catalogue, QString filePath, QObject* parent)
    : QObject(parent), catalogue_(catalogue), filePath_(std::move(filePath)) {}

void Log::loadFromFile() {}

// A text holding CR LF becomes several lines: "a\r\nb" adds "a" and "b". The not-saved flag set
// here is cleared again only by a successful SaveLogReporting.
void Log::AppendLog(const QString& text) {
  const QStringList added = text.split(QLatin1String("\r\n"));
  lines_ += added;
  if (!writeFile()) logNotSaved_ = true;
  emit linesAppended(added);
}

bool Log::SaveLogReporting(Prompter& prompter) {
  if (writeFile()) {
    logNotSaved_ = false;
    return true;
  }
  prompter.showMessage(catalogue_.format(Msg::LogNotSavedMessage, {filePath_}), catalogue_.text(Msg::CaptionError),
                       MessageIcon::Information);
  return false;
}

void Log::clearLogfile() {}

void Log::AddSyncMessage(const QString& text) {
  syncMessages_ << text;
  emit syncMessageAdded(text);
}

void Log::clearSyncMessages() {
  syncMessages_.clear();
  emit syncMessagesCleared();
}

bool Log::writeFile() {
  QFile f(filePath_);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  // The file opens with the FF FE mark and then holds the UTF-16 code units as they lie in memory,
  // joined by CR LF.
  QByteArray bytes("\xFF\xFE", 2);
  const QString all = lines_.join(QLatin1String("\r\n"));
  bytes.append(reinterpret_cast<const char*>(all.utf16()), all.size() * 2);
  return f.write(bytes) == bytes.size() && f.flush();
}
