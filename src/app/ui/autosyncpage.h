#pragma once
// The "Automatic synchronize" page: the button that starts a synchronisation with its explanation,
// and the read-only box ElMemo_SyncMessages that narrates the run.

#include <QWidget>

class Catalogue;
class Log;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class AutoSyncPage : public QWidget {
  Q_OBJECT
 public:
  // libraryMusicFolder is where the synchronisation copies to; the description names it where the
  // catalogue's text has a place for it.
  AutoSyncPage(Log& log, const Catalogue& catalogue, QString libraryMusicFolder, QWidget* parent = nullptr);

  void SetWindowTexts();
  QPushButton* syncButton() const { return ElPopupButton_AutoSync; }

 private:
  void appendSyncMessage(const QString& text);
  void clearSyncMessages();
  void replaceLastSyncMessage(const QString& line);

  Log& log_;
  const Catalogue& catalogue_;
  const QString libraryMusicFolder_;
  QPushButton* ElPopupButton_AutoSync;
  QLabel* Label_AutoSyncDescription;
  QPlainTextEdit* ElMemo_SyncMessages;
};
