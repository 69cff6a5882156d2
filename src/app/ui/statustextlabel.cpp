/*
 * Keeps the full status text and shows a copy fitted to the label. The copy is worked out again on
 * every new text and every resize, so narrowing the window shrinks the gap and widening it
 * restores the full text.
 */
#include "app/ui/statustextlabel.h"

#include <QFontMetrics>
#include <algorithm>

void StatusTextLabel::setFullText(const QString& text) {
  fullText_ = text;
  refit();
}

void StatusTextLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  refit();
}

void StatusTextLabel::refit() {
  const QString shown = fitted(fullText_, fontMetrics(), contentsRect().width() - 2 * margin());
  if (shown != text()) setText(shown);
}

QString StatusTextLabel::fitted(const QString& text, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(text) <= width) return text;

  // The longest run of blanks inside the text (leading blanks are part of the look).
  qsizetype runStart = -1, runLength = 0;
  for (qsizetype i = 0; i < text.size();) {
    if (text.at(i) != QLatin1Char(' ')) {
      ++i;
      continue;
    }
    qsizetype j = i;
    while (j < text.size() && text.at(j) == QLatin1Char(' ')) ++j;
    // Only runs with text on both sides count; on equal lengths, the first run wins.
    if (i > 0 && j < text.size() && j - i > runLength) {
      runStart = i;
      runLength = j - i;
    }
    i = j;
  }
  QString shorter = text;
  if (runLength > kLeastGap) {
    const int blank = std::max(1, metrics.horizontalAdvance(QLatin1Char(' ')));
    const int excess = metrics.horizontalAdvance(text) - width;
    // This is the number of blanks needed, rounded up. Example: with 25 px too many and blanks 6
    // px wide, (25 + 5) / 6 = 5 blanks are dropped, as long as the run has at least 5 + kLeastGap
    // blanks.
    const qsizetype drop = std::min<qsizetype>(runLength - kLeastGap, (excess + blank - 1) / blank);
    shorter.remove(runStart, drop);
    if (metrics.horizontalAdvance(shorter) <= width) return shorter;
  }
  return metrics.elidedText(shorter, Qt::ElideRight, width);
}
