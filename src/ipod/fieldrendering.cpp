#include "ipod/fieldrendering.h"

#include <QDateTime>

namespace {
// Whether a "/"-separated path has a ".." component. A plain scan: this runs once per song of a
// load, where splitting with a regular expression took half of the parse.
bool hasParentStep(QStringView path) {
  qsizetype start = 0;
  for (qsizetype i = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != u'/') continue;
    if (i - start == 2 && path[start] == u'.' && path[start + 1] == u'.') return true;
    start = i + 1;
  }
  return false;
}

QString twoDigits(qint64 v) { return v < 10 ? QLatin1Char('0') + QString::number(v) : QString::number(v); }
}  // namespace

FieldRenderer::FieldRenderer(const QLocale& locale)
    : decimalPoint_(locale.decimalPoint().isEmpty() ? QLatin1Char('.') : locale.decimalPoint().at(0)), dates_(locale) {}

QString FieldRenderer::Length(qint32 milliseconds) {
  if (milliseconds < 1000) return QStringLiteral("0:00");
  const qint64 m = milliseconds;
  const qint64 s = (m / 1000) % 3600;
  const qint64 h = m / 3600000;
  if (h > 0) return QString::number(h) + QLatin1Char(':') + twoDigits(s / 60) + QLatin1Char(':') + twoDigits(s % 60);
  return QString::number(s / 60) + QLatin1Char(':') + twoDigits(s % 60);
}

QString FieldRenderer::SizeMB(qint32 bytes) const {
  QString text = QString::number(double(bytes) / 1024.0 / 1024.0, 'f', 2);
  const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
  if (dot >= 0) text[dot] = decimalPoint_;
  return text;
}

QString FieldRenderer::LastPlayed(quint32 macSeconds) const {
  if (macSeconds == 0) return QString();
  const quint32 unixSeconds = macSeconds - 2082844800u;  // wraps like the device's unsigned arithmetic
  const QDateTime at = QDateTime::fromSecsSinceEpoch(qint64(unixSeconds), Qt::UTC);
  return dates_.render(at.date(), at.time(), true);
}

QString locationFileName(const QString& location) {
  const qsizetype cut = std::max(location.lastIndexOf(QLatin1Char(':')), location.lastIndexOf(QLatin1Char('\\')));
  return location.mid(cut + 1);
}

QString locationToiPodFile(const QString& iPodRoot, const QString& location) {
  // Colons are the device's separators and backslashes separate folders on its side too (the file
  // name is cut at them as well); "/" would separate folders on this side. So each of them counts
  // when looking for a step out of the iPod.
  QString relative = location;
  relative.replace(QLatin1Char(':'), QLatin1Char('/'));
  relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (hasParentStep(relative)) return QString();
  QString root = iPodRoot;
  while (root.endsWith(QLatin1Char('/')) && root.size() > 1) root.chop(1);
  if (relative.startsWith(QLatin1Char('/'))) return root == QLatin1String("/") ? relative : root + relative;
  return root.endsWith(QLatin1Char('/')) ? root + relative : root + QLatin1Char('/') + relative;
}
