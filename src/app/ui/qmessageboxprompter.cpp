#include "app/ui/qmessageboxprompter.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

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

void prepare(QMessageBox& box, const QString& text, const QString& caption, MessageIcon icon) {
  box.setIcon(boxIcon(icon));
  box.setWindowTitle(caption);
  box.setTextFormat(Qt::PlainText);
  box.setText(forDisplay(text));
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
