#pragma once
// The window's prompter: every message and question is a QMessageBox brought to the front.

#include "platform/prompter.h"

class QWidget;

class QMessageBoxPrompter : public Prompter {
 public:
  // The boxes are centred on parent when one is given.
  explicit QMessageBoxPrompter(QWidget* parent = nullptr) : parent_(parent) {}
  void setParent(QWidget* parent) { parent_ = parent; }

  void showMessage(const QString& text, const QString& caption, MessageIcon icon) override;
  bool askYesNo(const QString& text, const QString& caption, MessageIcon icon) override;
  bool askOkCancel(const QString& text, const QString& caption, MessageIcon icon) override;
  bool askChoice(const QString& text, const QString& caption, MessageIcon icon, const QString& firstButton,
                 const QString& secondButton) override;
  bool showMessageWithShowAgain(const QString& text, const QString& caption, MessageIcon icon,
                                const QString& buttonText, const QString& showAgainText) override;

 private:
  QWidget* parent_;
};
