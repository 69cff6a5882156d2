#pragma once
// Message boxes of a run without a window: printed to standard error; questions take their default.

#include <QTextStream>

#include "platform/prompter.h"

class StreamPrompter : public Prompter {
 public:
  explicit StreamPrompter(QTextStream& err) : err_(err) {}
  void showMessage(const QString& text, const QString& caption, MessageIcon) override {
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    err_ << caption << ": " << t.trimmed() << '\n';
    err_.flush();
  }
  // Nobody can answer on a scripted run, so a question is declined and printed for the record.
  bool askYesNo(const QString& text, const QString& caption, MessageIcon icon) override {
    showMessage(text, caption, icon);
    return false;
  }

 private:
  QTextStream& err_;
};
