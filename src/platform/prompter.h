#pragma once
// How runs and commands talk to the user: message boxes and questions. The window implements it with
// QMessageBox; tests use a scripted one; the command line prints to standard error.

#include <QString>

enum class MessageIcon { Information, Warning, Error, Question };

class Prompter {
 public:
  virtual ~Prompter() = default;
  // Shows text with an OK button, brought to the front; returns once the user has dismissed it.
  virtual void showMessage(const QString& text, const QString& caption, MessageIcon icon) = 0;
  // Asks a Yes/No question; returns true for Yes.
  virtual bool askYesNo(const QString& text, const QString& caption, MessageIcon icon) = 0;
  // Asks with the buttons OK and Cancel, OK being the default; returns true for OK. A prompter
  // without such buttons asks Yes/No, Yes standing for OK.
  virtual bool askOkCancel(const QString& text, const QString& caption, MessageIcon icon) {
    return askYesNo(text, caption, icon);
  }
  // Asks a question with two buttons captioned firstButton and secondButton; the second is the
  // default button and also answers Escape. Returns true for the first. A prompter that cannot
  // caption its buttons asks Yes/No, Yes standing for the first button.
  virtual bool askChoice(const QString& text, const QString& caption, MessageIcon icon, const QString& firstButton,
                         const QString& secondButton) {
    (void)firstButton;
    (void)secondButton;
    return askYesNo(text, caption, icon);
  }
  // Shows text with one button captioned buttonText and a check box captioned showAgainText that
  // starts ticked; returns whether the box was still ticked when the message was closed. A prompter
  // without such a box shows a plain message, and the box counts as left ticked.
  virtual bool showMessageWithShowAgain(const QString& text, const QString& caption, MessageIcon icon,
                                        const QString& buttonText, const QString& showAgainText) {
    (void)buttonText;
    (void)showAgainText;
    showMessage(text, caption, icon);
    return true;
  }
};
