#pragma once
// A Prompter for tests: records every message box and question, and answers questions from a queue
// filled by the test. A question with no answer left fails the running test and is answered No.

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/prompter.h"

class ScriptedPrompter : public Prompter {
 public:
  struct Shown {
    QString text;
    QString caption;
    MessageIcon icon;
    bool question;              // asked through askYesNo rather than shown through showMessage
    QStringList buttons = {};   // the button captions, when the caller named them
    QString showAgainBox = {};  // caption of the "show this again" check box, when there was one
  };

  void showMessage(const QString& text, const QString& caption, MessageIcon icon) override;
  bool askYesNo(const QString& text, const QString& caption, MessageIcon icon) override;
  // Answered from the same queue as askYesNo: true picks OK.
  bool askOkCancel(const QString& text, const QString& caption, MessageIcon icon) override;
  // Answered from the same queue as askYesNo: true picks the first button.
  bool askChoice(const QString& text, const QString& caption, MessageIcon icon, const QString& firstButton,
                 const QString& secondButton) override;
  // Answered from the show-again queue; with none left the box stays ticked, as when the user only
  // presses the button.
  bool showMessageWithShowAgain(const QString& text, const QString& caption, MessageIcon icon,
                                const QString& buttonText, const QString& showAgainText) override;

  // Answers for the coming questions, first in first out.
  void queueAnswers(std::initializer_list<bool> answers) { answers_.append(answers); }
  qsizetype pendingAnswers() const { return answers_.size(); }
  // Whether the "show this again" box is still ticked when the coming such messages close.
  void queueShowAgain(std::initializer_list<bool> ticked) { showAgain_.append(ticked); }

  // Everything shown or asked so far, in order.
  const QList<Shown>& shown() const { return shown_; }
  void clear() { shown_.clear(); }

 private:
  QList<Shown> shown_;
  QList<bool> answers_;
  QList<bool> showAgain_;
};
