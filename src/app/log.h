#pragma once
// The program's log: the lines of the log page, mirrored in a UTF-16 LE file (FF FE, CR LF between
// lines, none after the last) that is brought up to date after every line. Also holds the
// screen-only synchronisation messages.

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

  // Start-up: reads an existing log file so that new lines continue the old log.
  void loadFromFile();
  // Adds text as new last line(s) (an empty text adds an empty line) and writes the file. A failed
  // write sets LogNotSaved and is otherwise silent.
  void AppendLog(const QString& text);
  // Writes all lines; on failure tells the user that the log will be lost. Returns success.
  bool SaveLogReporting(Prompter& prompter);
  // "Clear Logfile": when the file exists, empties the log and the file; otherwise does nothing.
  void clearLogfile();

  const QStringList& syncMessages() const { return syncMessages_; }
  void AddSyncMessage(const QString& text);
  void clearSyncMessages();

 signals:
  void linesAppended(const QStringList& newLines);
  void cleared();
  void syncMessageAdded(const QString& text);
  void syncMessagesCleared();

 private:
  bool writeFile();

  const Catalogue& catalogue_;
  QString filePath_;
  QStringList lines_;
  bool logNotSaved_ = false;
  QStringList syncMessages_;
};
