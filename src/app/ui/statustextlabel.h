#pragma once
// The first panel of the status bar. Its texts space their parts with long runs of blanks (the
// totals put 47 between what is shown and what is checked); where the panel is too narrow for
// such a run, the run shrinks before any word is cut, so both halves of the totals stay readable
// in a small window.

#include <QLabel>

class StatusTextLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;

  // The text as the program wrote it; what the panel shows may have a shorter run of blanks.
  void setFullText(const QString& text);
  const QString& fullText() const { return fullText_; }

  // text as it fits into width pixels with metrics: its longest run of blanks shortened as far as
  // needed (down to kLeastGap blanks), and only then cut at the end with an ellipsis.
  static QString fitted(const QString& text, const QFontMetrics& metrics, int width);
  static constexpr int kLeastGap = 4;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refit();

  QString fullText_;
};
