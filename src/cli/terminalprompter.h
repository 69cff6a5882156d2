#pragma once
// Message boxes of a run without a window that may need an answer: messages go to standard error;
// a question is asked on the terminal when standard input is one, and declined with a note saying
// so when it is not (a script, a pipe, a service), so that nothing is agreed to unseen.

#include <QTextStream>

#include "platform/prompter.h"

class TerminalPrompter : public Prompter {
 public:
  // err shows the texts; answers are read from standard input while it is a terminal.
  explicit TerminalPrompter(QTextStream& err);
  // For tests: interactive tells whether answers can be read from in.
  TerminalPrompter(QTextStream& err, QTextStream& in, bool interactive);

  void showMessage(const QString& text, const QString& caption, MessageIcon icon) override;
  bool askYesNo(const QString& text, const QString& caption, MessageIcon icon) override;
  bool askOkCancel(const QString& text, const QString& caption, MessageIcon icon) override;
  bool askChoice(const QString& text, const QString& caption, MessageIcon icon, const QString& firstButton,
                 const QString& secondButton) override;

 private:
  // Shows the question with its two answers and reads one; the second answer when none can be read.
  bool ask(const QString& text, const QString& caption, const QString& first, const QString& second);

  QTextStream& err_;
  QTextStream* in_;
  QTextStream ownIn_;
  bool interactive_;
};
