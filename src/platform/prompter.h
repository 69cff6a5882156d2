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
};
