#include "cli/dump.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <algorithm>
#include <limits>
#include <string>

#include "cli/jsonlines.h"
#include "cli/streamprompter.h"
#include "core/catalogue.h"
#include "core/log.h"
#include "core/runview.h"
#include "core/songliftstate.h"
#include "ipod/itunesdbloader.h"

namespace {
// The database file to read and the iPod root that song locations resolve below.
struct DumpSource {
  QString database;
  QString iPodRoot;
};

DumpSource sourceOf(const QString& path) {
  const QFileInfo info(path);
  if (info.isDir()) {
    const QString root = info.absoluteFilePath();
    return {iPodLibraryLoader::databasePathOf(root), root};
  }
  // A database inside an iPod tree resolves below that iPod; a loose file below its own folder.
  QDir dir = info.absoluteDir();
  QString root = dir.absolutePath();
  if (dir.dirName() == QLatin1String("iTunes") && dir.cdUp() && dir.dirName() == QLatin1String("iPod_Control") &&
      dir.cdUp())
    root = dir.absolutePath();
  return {info.absoluteFilePath(), root};
}

// The loader takes no database beyond this size (a directory entry holds a 32-bit size).
constexpr qint64 kLargestDatabase = std::numeric_limits<qint32>::max();

// Copies standard input into file, which the loader can then map like any database. Input beyond
// the largest database is cut off a byte past it: the load refuses it without the rest being read.
// Returns the reason on failure, else an empty text.
QString copyStandardInput(QTemporaryFile& file) {
  QFile in;
  if (!in.open(STDIN_FILENO, QIODevice::ReadOnly | QIODevice::Unbuffered))
    return QStringLiteral("Standard input cannot be read: ") + in.errorString();
  if (!file.open()) return QStringLiteral("No temporary file for standard input: ") + file.errorString();
  QByteArray chunk(1 << 20, Qt::Uninitialized);
  for (qint64 total = 0; total <= kLargestDatabase;) {
    const qint64 got = in.read(chunk.data(), std::min<qint64>(chunk.size(), kLargestDatabase + 1 - total));
    if (got < 0) return QStringLiteral("Standard input cannot be read: ") + in.errorString();
    if (got == 0) break;
    if (file.write(chunk.constData(), got) != got || !file.flush())
      return QStringLiteral("No temporary file for standard input: ") + file.errorString();
    total += got;
  }
  return {};
}

// Whether out is a pipe or socket whose reader has gone (songlift-cli dump DB | head): it wants no
// more lines, and that is no fault worth a message.
bool readerIsGone(QIODevice& out) {
  const auto* file = qobject_cast<QFileDevice*>(&out);
  struct stat status {};
  if (!file || file->handle() < 0 || fstat(file->handle(), &status) != 0) return false;
  if (!S_ISFIFO(status.st_mode) && !S_ISSOCK(status.st_mode)) return false;
  pollfd writable{file->handle(), POLLOUT, 0};
  return poll(&writable, 1, 0) == 1 && (writable.revents & (POLLERR | POLLHUP)) != 0;
}

void writeSong(std::string& out, const TSingleSongInfo& s, qint64 index) {
  JsonLine(out)
      .add("type", u"song")
      .add("index", index)
      .add("TrackID", qint64(s.TrackID))
      .add("Title", s.Title)
      .add("Artist", s.Artist)
      .add("Album", s.Album)
      .add("Genre", s.Genre)
      .add("Comment", s.Comment)
      .add("Composer", s.Composer)
      .add("FileName", s.FileName)
      .add("iPodFile", s.iPodFile)
      .add("Size", s.Size)
      .add("SizeMB", s.SizeMB)
      .add("Length", s.Length)
      .add("TrackNr", s.TrackNr)
      .add("CDNr", s.CDNr)
      .add("Year", s.Year)
      .add("Bitrate", s.Bitrate)
      .add("PlayCount", qint64(s.PlayCount))
      .add("Rating", qint64(s.Rating))
      .add("LastPlayed", s.LastPlayed)
      .end();
}

void writePlaylist(std::string& out, const TPlaylistInfo& p, qint64 index) {
  QList<qint64> members;
  if (!p.IsMaster) {
    members.reserve(p.Items.size());
    for (const TPlaylistItemInfo& item : p.Items) members << item.SongIndex;
  }
  JsonLine(out)
      .add("type", u"playlist")
      .add("index", index)
      .add("Name", p.Name)
      .add("IsMaster", p.IsMaster)
      .add("members", members)
      .end();
}

// Lines are gathered in a buffer of about this size and written in one call each time it fills.
constexpr size_t kWriteBatch = 1 << 20;

// Writes out when it has grown past a batch (or always, with all), then empties it. Returns false
// once a write has failed (a full disk, a closed pipe): the lines are then lost, and the caller must
// not report the dump as done.
bool flushLines(QIODevice& device, std::string& out, bool all) {
  if (!all && out.size() < kWriteBatch) return true;
  const bool written = device.write(out.data(), qint64(out.size())) == qint64(out.size());
  out.clear();
  return written;
}
}  // namespace

int runDump(SongliftState& state, const Catalogue& catalogue, Log& log, const QString& path, QIODevice& out,
            QTextStream& err) {
  StreamPrompter prompter(err);
  RunView view;
  LoadResult result;
  // "-": the database comes from standard input, and its song files are looked for below the
  // current folder, as for a loose database file there.
  QTemporaryFile standardInput;
  const QString inputProblem = path == QLatin1String("-") ? copyStandardInput(standardInput) : QString();
  if (!inputProblem.isEmpty()) {
    result.message = inputProblem;
    prompter.showMessage(inputProblem, catalogue.text(Msg::CaptionError), MessageIcon::Error);
  } else {
    const DumpSource source =
        path == QLatin1String("-") ? DumpSource{standardInput.fileName(), QDir::currentPath()} : sourceOf(path);
    state.iPodDrive = source.iPodRoot;
    iPodLibraryLoader loader(state, catalogue, log, prompter, view);
    result = loader.loadDatabaseFile(source.database, source.iPodRoot);
  }
  std::string lines;
  lines.reserve(kWriteBatch + 64 * 1024);
  bool written = true;
  if (result.ok) {
    for (qsizetype i = 0; i < state.iPodSongs.size() && written; ++i) {
      writeSong(lines, state.iPodSongs[i], i);
      written = flushLines(out, lines, false);
    }
    for (qsizetype k = 0; k < state.iPodPlaylists.size() && written; ++k) {
      writePlaylist(lines, state.iPodPlaylists[k], k);
      written = flushLines(out, lines, false);
    }
  }
  QString message = result.message;
  message.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  JsonLine(lines).add("type", u"result").add("ok", result.ok).add("message", message).end();
  if (!(written && flushLines(out, lines, true))) {
    if (!readerIsGone(out)) {
      err << "Standard output cannot be written: " << out.errorString() << '\n';
      err.flush();
    }
    return kDumpOutputFailed;
  }
  return result.ok ? 0 : 3;
}
