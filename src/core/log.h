#pragma once
// The program's log: the lines of the log page, kept in a UTF-16 LE file (FF FE, CR LF between
// lines, none after the last) to which every new line is added at once. The window and the command
// line share that file: each adds its lines to the end under a lock, so neither erases or splits
// the other's lines, and only "Clear Logfile" empties it. lines() are this process's view: what the
// file held when it was loaded and what was added here since; what others add meanwhile shows at
// the next start. Also holds the screen-only synchronisation messages.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>

class Catalogue;
class Prompter;
class QFile;

class Log : public QObject {
  Q_OBJECT
 public:
  // An empty filePath makes a log that keeps its lines in memory only, for a run that must not
  // create a log file.
  Log(const Catalogue& catalogue, QString filePath, QObject* parent = nullptr);

  const QString& filePath() const { return filePath_; }
  const QStringList& lines() const { return lines_; }
  bool LogNotSaved() const { return logNotSaved_; }
  // For a caller that has told the user about the unsaved log and wants no second report.
  void clearLogNotSaved() { logNotSaved_ = false; }

  // Start-up of the window: reads an existing log file, once, so that new lines continue the old log
  // on the log page. The command line never calls it: it only adds its lines. A file with the
  // UTF-16 LE byte-order mark is read as such; one without it is read as UTF-8 (with or without its
  // mark), or as Latin-1 when it is not valid UTF-8. Lines may end in CR LF, LF or CR. A missing or
  // unreadable file leaves the lines as they are.
  void loadFromFile();
  // Adds text as new last line(s) (an empty text adds an empty line; CR LF, LF or CR split it into
  // several) and adds them, with every earlier line that could not be written, to the end of the
  // file. A failed write sets LogNotSaved and is otherwise silent; the lines wait for the next write.
  void AppendLog(const QString& text);
  // Writes the lines that are not in the file yet; on failure tells the user that the log will be
  // lost. Returns success.
  bool SaveLogReporting(Prompter& prompter);
  // "Clear Logfile": when the file exists, empties it and the log; otherwise does nothing. When the
  // file cannot be emptied, the lines stay, in the file and on screen.
  void clearLogfile();

  const QStringList& syncMessages() const { return syncMessages_; }
  void AddSyncMessage(const QString& text);
  // A run's progress as one line of the synchronisation messages: the first call adds it, each
  // following call replaces it in place, until another message is added after it.
  void ShowSyncProgress(const QString& line);
  void clearSyncMessages();

  // The lines of a text, split at CR LF, LF or CR; an empty text is one empty line.
  static QStringList splitLines(const QString& text);
  // The file image of lines: the byte-order mark, then the lines in UTF-16 LE joined by CR LF.
  static QByteArray fileBytes(const QStringList& lines);
  // The lock file that every writer of the log file at logPath holds while it changes the file.
  static QString lockPathFor(const QString& logPath);
  // How long a writer waits for another to finish its change before giving up on this write.
  static constexpr std::chrono::milliseconds kLockWait{5000};

 signals:
  void linesAppended(const QStringList& newLines);
  void cleared();
  // loadFromFile replaced all lines with those of the file.
  void loaded();
  void syncMessageAdded(const QString& text);
  // The last synchronisation message, a progress line, now reads line.
  void syncMessageReplaced(const QString& line);
  void syncMessagesCleared();

 private:
  bool saveUnsavedLines();
  bool convertAndAppend(QFile& file);
  bool appendUnsaved(QFile& file, qint64 size);

  const Catalogue& catalogue_;
  QString filePath_;
  QStringList lines_;
  // lines_ from this index on are not in the file yet.
  qsizetype firstUnsaved_ = 0;
  // The file's size after this object last read or wrote it; -1 before that.
  qint64 lastKnownSize_ = -1;
  bool logNotSaved_ = false;
  QStringList syncMessages_;
  bool lastSyncMessageIsProgress_ = false;
};
