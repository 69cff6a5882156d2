/*
 * Builds the synchronisation page: a fixed-height strip with the start button and its wrapping
 * description, above a read-only, fixed-width box that mirrors the log's sync messages. The box is
 * filled from the log's full list at construction. After that, three log signals keep it in step
 * by appending a line, clearing the box or overwriting its last line. The constructor gives the
 * button and the description no words; SetWindowTexts supplies them from the catalogue.
 */
#include "app/ui/autosyncpage.h"

#include <QDir>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include "app/ui/displaytext.h"
#include "core/catalogue.h"
#include "core/log.h"

namespace {
// Fixed height in pixels of the strip above the message box; the description wraps inside it
// instead of making the strip taller.
constexpr int kTopPanelHeight = 79;
}

AutoSyncPage::AutoSyncPage(Log& log, const Catalogue& catalogue, QString libraryMusicFolder, QWidget* parent)
    : QWidget(parent),
      log_(log),
      catalogue_(catalogue),
      libraryMusicFolder_(std::move(libraryMusicFolder)),
      ElPopupButton_AutoSync(new QPushButton(this)),
      Label_AutoSyncDescription(new QLabel(this)),
      ElMemo_SyncMessages(new QPlainTextEdit(this)) {
  ElPopupButton_AutoSync->setObjectName(QStringLiteral("ElPopupButton_AutoSync"));
  Label_AutoSyncDescription->setObjectName(QStringLiteral("Label_AutoSyncDescription"));
  ElMemo_SyncMessages->setObjectName(QStringLiteral("ElMemo_SyncMessages"));

  Label_AutoSyncDescription->setWordWrap(true);
  Label_AutoSyncDescription->setTextFormat(Qt::PlainText);
  ElMemo_SyncMessages->setReadOnly(true);
  ElMemo_SyncMessages->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The results blocks line their numbers up with blanks, which only a fixed-width font keeps.
  ElMemo_SyncMessages->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

  auto* topPanel = new QWidget(this);
  topPanel->setFixedHeight(kTopPanelHeight);
  auto* top = new QHBoxLayout(topPanel);
  top->addWidget(ElPopupButton_AutoSync);
  top->addWidget(Label_AutoSyncDescription, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(topPanel);
  layout->addWidget(ElMemo_SyncMessages, 1);

  // Seeds the box with every message the log already holds, so messages logged before this page
  // existed appear too; the connections below then keep it current.
  ElMemo_SyncMessages->setPlainText(forDisplay(log.syncMessages().join(QLatin1Char('\n'))));
  connect(&log, &Log::syncMessageAdded, this, &AutoSyncPage::appendSyncMessage);
  connect(&log, &Log::syncMessagesCleared, this, &AutoSyncPage::clearSyncMessages);
  connect(&log, &Log::syncMessageReplaced, this, &AutoSyncPage::replaceLastSyncMessage);
}

void AutoSyncPage::SetWindowTexts() {
  ElPopupButton_AutoSync->setText(catalogue_.text(Msg::StartSynchronization));
  Label_AutoSyncDescription->setText(
      forDisplay(catalogue_.format(Msg::AutoSyncDescription, {QDir::toNativeSeparators(libraryMusicFolder_)})));
}

void AutoSyncPage::appendSyncMessage(const QString& text) {
  // An empty box cannot tell no line from one empty line; rebuild it from the log instead.
  if (ElMemo_SyncMessages->document()->isEmpty()) {
    ElMemo_SyncMessages->setPlainText(forDisplay(log_.syncMessages().join(QLatin1Char('\n'))));
  } else {
    ElMemo_SyncMessages->appendPlainText(forDisplay(text));
  }
  // Scrolls to the end after each new line so the run's latest step is in view, even if the reader
  // had scrolled up.
  QScrollBar* bar = ElMemo_SyncMessages->verticalScrollBar();
  bar->setValue(bar->maximum());
}

// Emptying the box makes the next append take the rebuild branch above.
void AutoSyncPage::clearSyncMessages() { ElMemo_SyncMessages->clear(); }

void AutoSyncPage::replaceLastSyncMessage(const QString& line) {
  // Selects the last block from its start to its end and types the new line over it, so a line is
  // updated in place and the number of lines stays the same.
  QTextCursor cursor(ElMemo_SyncMessages->document()->lastBlock());
  cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  cursor.insertText(forDisplay(line));
  QScrollBar* bar = ElMemo_SyncMessages->verticalScrollBar();
  bar->setValue(bar->maximum());
}
