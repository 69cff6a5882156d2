#pragma once
// Answers the folder browser a widget test opens (QFileDialog::getExistingDirectory), for tests that
// link the widgets.

#include <QApplication>
#include <QFileDialog>
#include <QString>
#include <QTimer>

// Answers the next folder browser with folder, or cancels it when folder is empty; title learns
// the browser's caption and openedAt the folder it showed first.
inline void answerFolderBrowser(const QString& folder, QString* title = nullptr, QString* openedAt = nullptr) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, poll, [poll, folder, title, openedAt] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    poll->stop();
    poll->deleteLater();
    if (title) *title = dialog->windowTitle();
    if (openedAt) *openedAt = dialog->directory().path();
    if (folder.isEmpty()) {
      dialog->reject();
    } else {
      dialog->setDirectory(folder);
      static_cast<QDialog*>(dialog)->accept();  // QFileDialog's own accept, as the Choose button runs it
    }
  });
  poll->start(10);
}
