#include "ipod/itunesdbloader.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "core/catalogue.h"
#include "core/datetimetext.h"
#include "core/log.h"
#include "core/runview.h"
#include "core/songliftstate.h"
#include "ipod/fieldrendering.h"
#include "ipod/parsecontext.h"
#include "ipod/playlistreader.h"
#include "ipod/trackreader.h"
#include "platform/prompter.h"

namespace {
constexpr qint64 kReadChunk = 256 * 1024;  // a multiple of the 1024-byte progress unit

enum class ReadOutcome { Read, Failed, Cancelled };

// Reads the whole file, advancing the progress once per started 1024 bytes and keeping the window
// alive; stops silently when the application is asked to quit.
ReadOutcome readWholeFile(QFile& file, qint64 size, QByteArray& into, RunView& view) {
  into.resize(size);
  qint64 done = 0;
  while (done < size) {
    const qint64 want = std::min(kReadChunk, size - done);
    const qint64 got = file.read(into.data() + done, want);
    if (got != want) return ReadOutcome::Failed;
    done += got;
    view.setProgressValue((done + 1023) / 1024);
    if (view.pumpMessages()) return ReadOutcome::Cancelled;
  }
  return ReadOutcome::Read;
}
}  // namespace

iPodLibraryLoader::iPodLibraryLoader(SongliftState& state, const Catalogue& catalogue, Log& log, Prompter& prompter,
                                     RunView& view)
    : state_(state), catalogue_(catalogue), log_(log), prompter_(prompter), view_(view) {}

QString iPodLibraryLoader::databasePathOf(const QString& iPodRoot) {
  QString root = iPodRoot;
  if (!root.endsWith(QLatin1Char('/'))) root += QLatin1Char('/');
  return root + QStringLiteral("iPod_Control/iTunes/iTunesDB");
}

LoadResult iPodLibraryLoader::loadiPodLibrary() {
  return loadDatabaseFile(databasePathOf(state_.iPodDrive), state_.iPodDrive);
}

LoadResult iPodLibraryLoader::loadDatabaseFile(const QString& databasePath, const QString& iPodRoot) {
  const FieldRenderer renderer;
  if (!state_.AutoSyncActive) {
    log_.AppendLog(QString());
    log_.AppendLog(catalogue_.format(Msg::LogStartedScanning, {dateTimeText(QDateTime::currentDateTime()), iPodRoot}));
  }
  view_.setStatusText(catalogue_.text(Msg::StatusCollectingData));
  view_.clearLists();
  view_.pumpMessages();
  view_.setProgressRange(0, 0);
  view_.setProgressValue(0);

  state_.iPodSongs.clear();
  state_.iPodPlaylists.clear();

  const QFileInfo info(databasePath);
  if (!info.exists() || !info.isFile()) return fail(catalogue_.text(Msg::NoMusicLibraryFound));

  QFile file(databasePath);
  // The directory entry holds a 32-bit size; a larger file cannot be an iPod database.
  if (!file.open(QIODevice::ReadOnly) || info.size() > std::numeric_limits<qint32>::max())
    return fail(catalogue_.text(Msg::DatabaseUnreadable));
  const qint64 size = info.size();
  view_.setProgressRange(0, size / 1024);
  QByteArray bytes;
  const ReadOutcome read = readWholeFile(file, size, bytes, view_);
  file.close();
  if (read == ReadOutcome::Cancelled) return LoadResult{false, true, {}};
  if (read == ReadOutcome::Failed) return fail(catalogue_.text(Msg::DatabaseUnreadable));

  // The bytes live in the parse context only, so they are released when the load ends.
  ParseContext ctx{DBBuffer(std::move(bytes)), 0, catalogue_, log_, view_};
  if (!CheckDatabaseHeader(ctx)) return fail(catalogue_.text(Msg::DatabaseCorrupt));
  if (!ReadTracks(ctx, state_.iPodSongs, renderer, iPodRoot)) return fail(catalogue_.text(Msg::ErrorLoadingDatabase));
  if (!ReadPlaylists(ctx, state_.iPodPlaylists)) return fail(catalogue_.text(Msg::ErrorLoadingDatabase));
  ctx.buffer.release();
  ResolveMembers(state_.iPodPlaylists, state_.iPodSongs);
  view_.libraryLoaded();
  return LoadResult{true, false, {}};
}

LoadResult iPodLibraryLoader::fail(const QString& text) {
  prompter_.showMessage(text, catalogue_.text(Msg::CaptionError), MessageIcon::Error);
  view_.setStatusText(catalogue_.text(Msg::StatusPressScaniPod));
  log_.AppendLog(text);
  view_.showSongGrid();
  return LoadResult{false, false, text};
}
