/*
 * Turns the prompter's message boxes into text on the error stream and, for questions, reads a
 * typed answer. Every ask method funnels into ask, which makes lowercase answer words from the two
 * button captions. It declines at once when no terminal can answer; otherwise it repeats its
 * prompt until a line names exactly one answer.
 */
#include "cli/terminalprompter.h"

#include <unistd.h>
#include <cstdio>

namespace {
// Windows line ends become plain ones and blanks at both ends go, so each message ends in exactly
// one newline.
QString plain(const QString& text) {
  QString t = text;
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return t.trimmed();
}

// The answer without the accelerator marks of button captions ("&OK" -> "ok").
QString answerWord(const QString& caption) { return QString(caption).remove(QLatin1Char('&')).trimmed().toLower(); }
}  // namespace

TerminalPrompter::TerminalPrompter(QTextStream& err)
    : err_(err), in_(&ownIn_), ownIn_(stdin), interactive_(::isatty(STDIN_FILENO) == 1) {}

// in_ borrows the caller's stream here, so ownIn_ is left unused.
TerminalPrompter::TerminalPrompter(QTextStream& err, QTextStream& in, bool interactive)
    : err_(err), in_(&in), interactive_(interactive) {}

void TerminalPrompter::showMessage(const QString& text, const QString& caption, MessageIcon) {
  err_ << caption << ": " << plain(text) << '\n';
  err_.flush();
}

bool TerminalPrompter::askYesNo(const QString& text, const QString& caption, MessageIcon) {
  return ask(text, caption, QStringLiteral("Yes"), QStringLiteral("No"));
}

bool TerminalPrompter::askOkCancel(const QString& text, const QString& caption, MessageIcon) {
  return ask(text, caption, QStringLiteral("OK"), QStringLiteral("Cancel"));
}

bool TerminalPrompter::askChoice(const QString& text, const QString& caption, MessageIcon, const QString& firstButton,
                                 const QString& secondButton) {
  return ask(text, caption, firstButton, secondButton);
}

bool TerminalPrompter::ask(const QString& text, const QString& caption, const QString& first, const QString& second) {
  const QString firstWord = answerWord(first);
  const QString secondWord = answerWord(second);
  err_ << caption << ": " << plain(text) << '\n';
  if (!interactive_) {
    err_ << "No terminal to answer this question: answered \"" << secondWord << "\".\n";
    err_.flush();
    return false;
  }
  for (;;) {
    err_ << "Answer " << firstWord << " or " << secondWord << ": ";
    err_.flush();
    QString line;
    if (!in_->readLineInto(&line)) {
      // The terminal was closed: nobody is there to agree.
      err_ << '\n' << "No answer: answered \"" << secondWord << "\".\n";
      err_.flush();
      return false;
    }
    const QString word = line.trimmed().toLower();
    // A typed prefix counts for each answer it begins. With "yes" and "no", "y" means the first.
    // An empty line matches neither answer, and a prefix both answers share (such as "c" for
    // "cancel" and "continue") matches both; either way the question is asked again.
    const bool meansFirst = !word.isEmpty() && firstWord.startsWith(word);
    const bool meansSecond = !word.isEmpty() && secondWord.startsWith(word);
    if (meansFirst != meansSecond) return meansFirst;
  }
}
