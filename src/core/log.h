#pragma once
// The program's log: the lines of the log page, mirrored in a UTF-16 LE file (FF FE, CR LF between
// lines, none after the last) that is brought up to date after every line. Also holds the
// screen-only synchronisation messages.

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

class Catalogue;
class Prompter;

class Log : public QObject {
  Q_OBJECT
 public:
  Log(const Catalogue& catalogue, QString filePath, QObject* parent = nullptr);

  const QString& filePath() const { return filePath_; }
  const QStringList& lines() const { return lines_; }
  bool LogNotSaved() const { return logNotSaved_; }
  // For a caller that has told the user about the unsaved log and wants no second report.
  void clearLogNotSaved() { logNotSaved_ = false; }

  // Start-up: reads an existing log file so that new lines continue the old log. A file with the
  // UTF-16 LE byte-order mark is read as such; one without it is read as UTF-8 (with or without its
  // mark), or as Latin-1 when it is not valid UTF-8. Lines may end in CR LF, LF or CR. A missing or
  // unreadable file leaves the lines as they are.
  void loadFromFile();
  // Adds text as new last line(s) (an empty text adds an empty line; CR LF, LF or CR split it into
  // several) and writes the file. A failed write sets LogNotSaved and is otherwise silent.
  void AppendLog(const QString& text);
  // Writes all lines; on failure tells the user that the log will be lost. Returns success.
  bool SaveLogReporting(Prompter& prompter);
  // "Clear Logfile": when the file exists, empties the log and the file; otherwise does nothing.
  void clearLogfile();

  const QStringList& syncMessages() const { return syncMessages_; }
  void AddSyncMessage(const QString& text);
  void clearSyncMessages();

  // The lines of a text, split at CR LF, LF or CR; an empty text is one empty line.
  static QStringList splitLines(const QString& text);
  // The file image of lines: the byte-order mark, then the lines in UTF-16 LE joined by CR LF.
  static QByteArray fileBytes(const QStringList& lines);

 signals:
  void linesAppended(const QStringList& newLines);
  void cleared();
  // loadFromFile replaced all lines with those of the file.
  void loaded();
  void syncMessageAdded(const QString& text);
  void syncMessagesCleared();

 private:
  // What the file held right after this object last wrote it, so that the next line can be added
  // to the end instead of rewriting everything. Only valid while nobody else touched the file.
  struct WrittenFile {
    bool valid = false;
    qint64 size = 0;
    QDateTime modified;
    QDateTime changed;
    QDateTime born;
    QByteArray head;  // the file's first bytes, at most kProbeBytes
    QByteArray tail;  // the file's last bytes, at most kProbeBytes
  };
  static constexpr qsizetype kProbeBytes = 64;

  bool writeFile();
  bool appendToFile(qsizetype firstNewLine);
  bool fileUnchangedSinceWritten() const;
  void rememberWrittenFile(const QByteArray& head, const QByteArray& tail);

  const Catalogue& catalogue_;
  QString filePath_;
  QStringList lines_;
  bool logNotSaved_ = false;
  QStringList syncMessages_;
  WrittenFile written_;
};
