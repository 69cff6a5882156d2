#include "app/ui/qmessageboxprompter.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "app/ui/displaytext.h"

namespace {
QMessageBox::Icon boxIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information:
      return QMessageBox::Information;
    case MessageIcon::Warning:
      return QMessageBox::Warning;
    case MessageIcon::Error:
      return QMessageBox::Critical;
    case MessageIcon::Question:
      return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

// Room the box needs beside its text: the icon, the margins and the spacing between them.
constexpr int kBesideText = 120;

// A message box wraps any text wider than about 500 pixels, also one whose lines the catalogue
// already broke by hand, so a hand-made line gets broken a second time ("specific" alone on a line).
// The text's widest line sets the label's least width instead, as far as the screen allows; a
// longer line still wraps.
void fitToLines(QMessageBox& box, const QString& text) {
  auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  if (!label || !text.contains(QLatin1Char('\n'))) return;
  int widest = 0;
  for (const QString& line : text.split(QLatin1Char('\n')))
    widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
  const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  // The widest box the message box allows itself on this screen.
  const int screenWidth = screen->availableGeometry().width();
  const int widestBox = screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000);
  label->setMinimumWidth(std::min(widest + 2 * label->margin() + 2, widestBox - kBesideText));
}

void prepare(QMessageBox& box, const QString& text, const QString& caption, MessageIcon icon) {
  box.setIcon(boxIcon(icon));
  box.setWindowTitle(caption);
  box.setTextFormat(Qt::PlainText);
  box.setText(forDisplay(text));
  fitToLines(box, forDisplay(text));
}

void execInFront(QMessageBox& box) {
  box.show();
  box.raise();
  box.activateWindow();
  box.exec();
}
}  // namespace

void QMessageBoxPrompter::showMessage(const QString& text, const QString& caption, MessageIcon icon) {
  QMessageBox box(parent_);
  prepare(box, text, caption, icon);
  box.setStandardButtons(QMessageBox::Ok);
  execInFront(box);
}

bool QMessageBoxPrompter::askYesNo(const QString& text, const QString& caption, MessageIcon icon) {
  QMessageBox box(parent_);
  prepare(box, text, caption, icon);
  box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
  execInFront(box);
  return box.clickedButton() == box.button(QMessageBox::Yes);
}

bool QMessageBoxPrompter::askOkCancel(const QString& text, const QString& caption, MessageIcon icon) {
  QMessageBox box(parent_);
  prepare(box, text, caption, icon);
  box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
  box.setDefaultButton(QMessageBox::Ok);
  execInFront(box);
  return box.clickedButton() == box.button(QMessageBox::Ok);
}

bool QMessageBoxPrompter::askChoice(const QString& text, const QString& caption, MessageIcon icon,
                                    const QString& firstButton, const QString& secondButton) {
  QMessageBox box(parent_);
  prepare(box, text, caption, icon);
  QPushButton* first = box.addButton(firstButton, QMessageBox::AcceptRole);
  QPushButton* second = box.addButton(secondButton, QMessageBox::RejectRole);
  box.setDefaultButton(second);
  box.setEscapeButton(second);
  execInFront(box);
  return box.clickedButton() == first;
}

bool QMessageBoxPrompter::showMessageWithShowAgain(const QString& text, const QString& caption, MessageIcon icon,
                                                   const QString& buttonText, const QString& showAgainText) {
  QMessageBox box(parent_);
  prepare(box, text, caption, icon);
  box.addButton(buttonText, QMessageBox::AcceptRole);
  auto* showAgain = new QCheckBox(showAgainText);
  showAgain->setChecked(true);
  box.setCheckBox(showAgain);
  execInFront(box);
  return showAgain->isChecked();
}
