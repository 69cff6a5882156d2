/*
 * Checks a playlist's bytes against the format one rule at a time and stops at the first broken
 * rule, leaving its description in problem. Entries read before that point stay in the result.
 * resolvedPaths then turns the entries' relative paths into absolute ones beside the playlist
 * file.
 */
#include "support/m3u8reader.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

M3u8Reading readM3u8(const QByteArray& bytes) {
  M3u8Reading reading;
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    reading.problem = QStringLiteral("starts with a byte order mark");
    return reading;
  }
  QStringDecoder decoder(QStringDecoder::Utf8);
  const QString text = decoder.decode(bytes);
  if (decoder.hasError()) {
    reading.problem = QStringLiteral("not valid UTF-8");
    return reading;
  }
  if (text.contains(u'\r')) {
    reading.problem = QStringLiteral("a carriage return in the file");
    return reading;
  }
  // Empty input fails here, since it has no line end.
  if (!text.endsWith(u'\n')) {
    reading.problem = QStringLiteral("the last line has no line end");
    return reading;
  }
  // Dropping the final \n keeps split from adding an empty last line; "#EXTM3U\n" alone gives one
  // line and a well-formed playlist with no entries.
  const QStringList lines = text.chopped(1).split(u'\n');
  if (lines.first() != u"#EXTM3U") {
    reading.problem = QStringLiteral("the first line is not #EXTM3U");
    return reading;
  }
  // Seconds are -1, 0 or a number without a leading zero, so "#EXTINF:05,x" is refused; the text
  // after the first comma may be empty or contain commas.
  static const QRegularExpression info(QStringLiteral("^#EXTINF:(-1|0|[1-9][0-9]*),(.*)$"));
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QRegularExpressionMatch match = info.match(lines.at(i));
    if (!match.hasMatch()) {
      // Reported line numbers count from 1, while i is the 0-based index.
      reading.problem = QStringLiteral("line %1 is no #EXTINF line: %2").arg(i + 1).arg(lines.at(i));
      return reading;
    }
    if (i + 1 == lines.size()) {
      reading.problem = QStringLiteral("#EXTINF on line %1 has no path after it").arg(i + 1);
      return reading;
    }
    // Advancing i here consumes the path line, so the loop's ++i lands on the next #EXTINF line.
    const QString& path = lines.at(++i);
    if (path.isEmpty() || path.startsWith(u'#') || path.front().isSpace() || QDir::isAbsolutePath(path)) {
      reading.problem = QStringLiteral("line %1 is no usable relative path: \"%2\"").arg(i + 1).arg(path);
      return reading;
    }
    reading.entries.append({match.captured(1).toInt(), match.captured(2), path});
  }
  return reading;
}

QStringList resolvedPaths(const M3u8Reading& reading, const QString& playlistFile) {
  const QDir folder = QFileInfo(playlistFile).absoluteDir();
  QStringList paths;
  // cleanPath folds ".." parts: for /m/Playlists/a.m3u8 and "../Music/x.mp3" the result is
  // /m/Music/x.mp3.
  for (const M3u8Entry& entry : reading.entries) paths << QDir::cleanPath(folder.absoluteFilePath(entry.path));
  return paths;
}
