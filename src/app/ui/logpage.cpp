#include "app/ui/logpage.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/ui/displaytext.h"
#include "core/catalogue.h"
#include "core/log.h"

LogPage::LogPage(Log& log, const Catalogue& catalogue, QWidget* parent)
    : QWidget(parent),
      log_(log),
      catalogue_(catalogue),
      Label_LogHeading(new QLabel(this)),
      Memo_Log(new QPlainTextEdit(this)),
      ElPopupButton_LogDelete(new QPushButton(this)) {
  Label_LogHeading->setObjectName(QStringLiteral("Label_LogHeading"));
  Memo_Log->setObjectName(QStringLiteral("Memo_Log"));
  ElPopupButton_LogDelete->setObjectName(QStringLiteral("ElPopupButton_LogDelete"));

  Memo_Log->setReadOnly(true);
  // Long lines (song paths) wrap, so nothing is hidden past the box's right edge.
  Memo_Log->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo_Log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The results blocks line their numbers up with blanks, which only a fixed-width font keeps.
  Memo_Log->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

  auto* topPanel = new QHBoxLayout;
  topPanel->addWidget(Label_LogHeading, 1);
  topPanel->addWidget(ElPopupButton_LogDelete);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(topPanel);
  layout->addWidget(Memo_Log, 1);

  connect(ElPopupButton_LogDelete, &QPushButton::clicked, this, &LogPage::ElPopupButton_LogDeleteClick);
  connect(&log_, &Log::linesAppended, this, &LogPage::appendLines);
  connect(&log_, &Log::cleared, this, &LogPage::showAllLines);
  connect(&log_, &Log::loaded, this, &LogPage::showAllLines);
  showAllLines();
}

void LogPage::SetWindowTexts() {
  Label_LogHeading->setText(forDisplay(catalogue_.text(Msg::LogPageHeading)));
  ElPopupButton_LogDelete->setText(catalogue_.text(Msg::ClearLogfile));
}

void LogPage::scrollToBottom() {
  QScrollBar* bar = Memo_Log->verticalScrollBar();
  bar->setValue(bar->maximum());
}

void LogPage::ElPopupButton_LogDeleteClick() { log_.clearLogfile(); }

void LogPage::appendLines(const QStringList& lines) {
  // An empty box cannot tell no line from one empty line; rebuild it from the log instead.
  if (Memo_Log->document()->isEmpty()) {
    showAllLines();
  } else {
    for (const QString& line : lines) Memo_Log->appendPlainText(forDisplay(line));
  }
  // Runs append between items without returning to the event loop; show each line at once.
  Memo_Log->viewport()->repaint();
}

void LogPage::showAllLines() { Memo_Log->setPlainText(forDisplay(log_.lines().join(QLatin1Char('\n')))); }
