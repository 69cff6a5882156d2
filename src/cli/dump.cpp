#include "cli/dump.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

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

QString songLine(const TSingleSongInfo& s, qint64 index) {
  return JsonLine()
      .add("type", QStringLiteral("song"))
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
      .text();
}

QString playlistLine(const TPlaylistInfo& p, qint64 index) {
  QStringList members;
  if (!p.IsMaster) {
    members.reserve(p.Items.size());
    for (const TPlaylistItemInfo& item : p.Items) members << QString::number(item.SongIndex);
  }
  return JsonLine()
      .add("type", QStringLiteral("playlist"))
      .add("index", index)
      .add("Name", p.Name)
      .add("IsMaster", p.IsMaster)
      .addRaw("members", QLatin1Char('[') + members.join(QLatin1Char(',')) + QLatin1Char(']'))
      .text();
}
}  // namespace

int runDump(SongliftState& state, const Catalogue& catalogue, Log& log, const QString& path, QTextStream& out,
            QTextStream& err) {
  StreamPrompter prompter(err);
  RunView view;
  const DumpSource source = sourceOf(path);
  state.iPodDrive = source.iPodRoot;
  iPodLibraryLoader loader(state, catalogue, log, prompter, view);
  const LoadResult result = loader.loadDatabaseFile(source.database, source.iPodRoot);
  if (result.ok) {
    for (qsizetype i = 0; i < state.iPodSongs.size(); ++i) out << songLine(state.iPodSongs[i], i) << '\n';
    for (qsizetype k = 0; k < state.iPodPlaylists.size(); ++k) out << playlistLine(state.iPodPlaylists[k], k) << '\n';
  }
  QString message = result.message;
  message.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  out << JsonLine().add("type", QStringLiteral("result")).add("ok", result.ok).add("message", message).text() << '\n';
  out.flush();
  return result.ok ? 0 : 3;
}
