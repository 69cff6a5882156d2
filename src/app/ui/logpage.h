#pragma once
// The "Logfile" page: a heading, the read-only box Memo_Log that mirrors the log's lines as they
// come, and the button that clears the log.

#include <QWidget>

class Catalogue;
class Log;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class LogPage : public QWidget {
  Q_OBJECT
 public:
  LogPage(Log& log, const Catalogue& catalogue, QWidget* parent = nullptr);

  void SetWindowTexts();
  // Brings the newest line into view.
  void scrollToBottom();

 private slots:
  void ElPopupButton_LogDeleteClick();

 private:
  void appendLines(const QStringList& lines);
  void showAllLines();

  Log& log_;
  const Catalogue& catalogue_;
  QLabel* Label_LogHeading;
  QPlainTextEdit* Memo_Log;
  QPushButton* ElPopupButton_LogDelete;
};
