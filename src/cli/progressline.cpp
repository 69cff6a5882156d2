#include "cli/progressline.h"

#include <QLocale>

namespace {
// Redraws a second are enough to look live and keep a fast run from spending its time drawing.
constexpr qint64 kRedrawMs = 100;
// Before this much is through, a rate would be guesswork.
constexpr qint64 kJudgeBytes = 1024 * 1024;

QString megabytes(qint64 bytes) { return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1); }

QString duration(qint64 seconds) {
  const qint64 h = seconds / 3600;
  const QString ms = QStringLiteral("%1:%2")
                         .arg((seconds / 60) % 60, h > 0 ? 2 : 1, 10, QLatin1Char('0'))
                         .arg(seconds % 60, 2, 10, QLatin1Char('0'));
  return h > 0 ? QString::number(h) + QLatin1Char(':') + ms : ms;
}
}  // namespace

ProgressLine::ProgressLine(QTextStream& err, bool live) : err_(err), live_(live) { started_.start(); }

ProgressLine::~ProgressLine() { finish(); }

QString ProgressLine::text(const CopyProgress& p, qint64 elapsedMs) {
  QString line = QStringLiteral("Song %1 of %2, %3 of %4 MB")
                     .arg(p.songsDone + 1)
                     .arg(p.songsTotal)
                     .arg(megabytes(p.bytesDone), megabytes(p.bytesTotal));
  if (p.bytesDone >= kJudgeBytes && elapsedMs > 0 && p.bytesTotal >= p.bytesDone) {
    const double bytesPerMs = double(p.bytesDone) / double(elapsedMs);
    const auto secondsLeft = qint64(double(p.bytesTotal - p.bytesDone) / bytesPerMs / 1000.0 + 0.5);
    line += QStringLiteral(", ") + duration(secondsLeft) + QStringLiteral(" left");
  }
  if (!p.title.isEmpty()) line += QStringLiteral(": ") + p.title;
  return line;
}

void ProgressLine::erase() {
  if (!shown_) return;
  err_ << "\r\x1b[K";
  shown_ = false;
}

void ProgressLine::draw() {
  QString line = text(current_, started_.elapsed());
  // A line wider than the terminal would wrap and could not be redrawn in place.
  constexpr qsizetype kWidth = 79;
  if (line.size() > kWidth) line = line.left(kWidth - 1) + QChar(0x2026);
  err_ << "\r\x1b[K" << line;
  err_.flush();
  shown_ = true;
  lastDrawn_.start();
}

void ProgressLine::logLines(const QStringList& lines) {
  erase();
  for (QString line : lines) err_ << line.remove(QLatin1Char('\r')) << '\n';
  if (live_ && lastSong_ >= 0) draw();
  err_.flush();
}

void ProgressLine::update(const CopyProgress& progress) {
  current_ = progress;
  if (!live_) {
    // One line per song: its start, with what is through so far.
    if (progress.songsDone == lastSong_) return;
    lastSong_ = progress.songsDone;
    err_ << text(progress, started_.elapsed()) << '\n';
    err_.flush();
    return;
  }
  const bool newSong = progress.songsDone != lastSong_;
  lastSong_ = progress.songsDone;
  if (newSong || !lastDrawn_.isValid() || lastDrawn_.elapsed() >= kRedrawMs) draw();
}

void ProgressLine::finish() {
  erase();
  err_.flush();
}
