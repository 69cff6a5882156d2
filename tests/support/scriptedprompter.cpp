/*
 * Implements the prompter by appending every call to shown_ and drawing answers from two queues.
 * Questions take from answers_, and messages with a show-again box take from showAgain_.
 */
#include "support/scriptedprompter.h"

#include <QTest>

void ScriptedPrompter::showMessage(const QString& text, const QString& caption, MessageIcon icon) {
  shown_.append({text, caption, icon, false});
}

bool ScriptedPrompter::askYesNo(const QString& text, const QString& caption, MessageIcon icon) {
  // Recorded before the queue is checked, so an unexpected question still appears in shown().
  shown_.append({text, caption, icon, true});
  if (answers_.isEmpty()) {
    // qFail marks the running test failed without leaving it, and the caller goes on with No.
    QTest::qFail(qPrintable(QStringLiteral("unexpected question: ") + text), __FILE__, __LINE__);
    return false;
  }
  return answers_.takeFirst();
}

bool ScriptedPrompter::askOkCancel(const QString& text, const QString& caption, MessageIcon icon) {
  // Delegating records OK and Cancel as the button captions, which askYesNo leaves empty.
  return askChoice(text, caption, icon, QStringLiteral("OK"), QStringLiteral("Cancel"));
}

bool ScriptedPrompter::askChoice(const QString& text, const QString& caption, MessageIcon icon,
                                 const QString& firstButton, const QString& secondButton) {
  shown_.append({text, caption, icon, true, {firstButton, secondButton}});
  if (answers_.isEmpty()) {
    QTest::qFail(qPrintable(QStringLiteral("unexpected question: ") + text), __FILE__, __LINE__);
    return false;
  }
  return answers_.takeFirst();
}

bool ScriptedPrompter::showMessageWithShowAgain(const QString& text, const QString& caption, MessageIcon icon,
                                                const QString& buttonText, const QString& showAgainText) {
  shown_.append({text, caption, icon, false, {buttonText}, showAgainText});
  // An empty queue is no failure here; it answers true.
  return showAgain_.isEmpty() ? true : showAgain_.takeFirst();
}
