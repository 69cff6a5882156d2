#include "ipod/itunesdbloader.h"

#include <algorithm>

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QtEndian>
#include <limits>

#include "core/catalogue.h"
#include "core/datetimetext.h"
#include "core/log.h"
#include "core/runview.h"
#include "core/songliftstate.h"
#include "ipod/compresseddatabase.h"
#include "ipod/fieldrendering.h"
#include "ipod/parsecontext.h"
#include "ipod/playlistreader.h"
#include "ipod/sincelastsync.h"
#include "ipod/trackreader.h"
#include "platform/mappedfile.h"
#include "platform/prompter.h"

namespace {
constexpr qint64 kReadChunk = 256 * 1024;  // a multiple of the 1024-byte progress unit
// A progress bar repaints itself at once for each new value it shows; from the page cache the chunks
// come in far faster than anyone can watch, so the bar moves at most this often (and at the end).
constexpr qint64 kProgressIntervalMs = 50;

enum class ReadOutcome { Read, Failed, Cancelled };

// Where the database that starts at the first "mhbd" of the loaded bytes ends, by its header: its
// position plus its stated total length (at least its header), never past the file. -1 while
// the header is not in the loaded bytes yet.
qint64 declaredEnd(QByteArrayView loaded, qint64 fileSize, qint64& searchedUpTo) {
  constexpr qint64 kHeaderFields = 12;  // tag, header length, total length
  const qint64 from = std::max<qint64>(0, searchedUpTo - kHeaderFields);
  const qsizetype at = loaded.sliced(from).indexOf(QByteArrayView("mhbd", 4));
  if (at < 0 || from + at + kHeaderFields > loaded.size()) {
    searchedUpTo = at < 0 ? loaded.size() : from + at;
    return -1;
  }
  const qint64 pos = from + at;
  const auto field = [&](qint64 offset) { return qFromLittleEndian<qint32>(loaded.constData() + pos + offset); };
  // A total length shorter than the header itself is the readers' to refuse with their own message,
  // so the header is always read whole.
  return std::min(fileSize, pos + std::max({qint64(field(8)), qint64(field(4)), kHeaderFields}));
}

// Brings the database in from the device, advancing the progress once per started 1024 bytes and
// keeping the window alive; stops silently when the application is asked to quit. The header is
// looked for as the bytes come in, and nothing past the end it declares is read: a huge file with a
// small header costs no more than the database it claims to hold. used is how many bytes count.
ReadOutcome readDeclaredBytes(MappedFile& file, RunView& view, qint64& used) {
  const qint64 size = file.size();
  used = size;
  qint64 done = 0;
  qint64 searchedUpTo = 0;
  bool bounded = false;
  QElapsedTimer sinceProgress;
  sinceProgress.start();
  while (done < used) {
    const qint64 want = std::min(kReadChunk, used - done);
    if (!file.load(done, want)) return ReadOutcome::Failed;
    done += want;
    if (!bounded) {
      const qint64 end = declaredEnd(file.bytes().first(done), size, searchedUpTo);
      if (end >= 0) {
        bounded = true;
        if (end < size) {
          used = end;
          view.setProgressRange(0, used / 1024);
        }
      }
    }
    if (done >= used || sinceProgress.elapsed() >= kProgressIntervalMs) {
      view.setProgressValue((std::min(done, used) + 1023) / 1024);
      sinceProgress.start();
    }
    if (view.pumpMessages()) return ReadOutcome::Cancelled;
  }
  return ReadOutcome::Read;
}
}  // namespace

iPodLibraryLoader::iPodLibraryLoader(SongliftState& state, const Catalogue& catalogue, Log& log, Prompter& prompter,
                                     RunView& view)
    : state_(state), catalogue_(catalogue), log_(log), prompter_(prompter), view_(view) {}

QString iPodLibraryLoader::databasePathOf(const QString& iPodRoot) {
  QString folder = iPodRoot;
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  folder += QStringLiteral("iPod_Control/iTunes/");
  const QFileInfo plain(folder + QStringLiteral("iTunesDB"));
  const QFileInfo compressed(folder + QStringLiteral("iTunesCDB"));
  // An iPod that keeps the compressed database leaves iTunesDB empty or without it; a plain one
  // written after the compressed one (by a program that only writes iTunesDB) is the newer library.
  const bool plainHolds = plain.isFile() && plain.size() > 0;
  if (compressed.isFile() && compressed.size() > 0 &&
      (!plainHolds || plain.lastModified() <= compressed.lastModified()))
    return compressed.filePath();
  return plain.filePath();
}

LoadResult iPodLibraryLoader::loadiPodLibrary() {
  return loadDatabaseFile(databasePathOf(state_.iPodDrive), state_.iPodDrive);
}

LoadResult iPodLibraryLoader::loadDatabaseFile(const QString& databasePath, const QString& iPodRoot) {
  const FieldRenderer renderer;
  if (!state_.AutoSyncActive) {
    log_.AppendLog(QString());
    log_.AppendLog(catalogue_.format(Msg::LogStartedScanning,
                                     {dateTimeText(QDateTime::currentDateTime()), catalogue_.driveText(iPodRoot, {})}));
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

  // The file is mapped, not copied: the parse reads the device's bytes where the system keeps them.
  // The mapping lives for this load only.
  MappedFile file;
  // The directory entry holds a 32-bit size; a larger file cannot be an iPod database.
  if (!file.map(databasePath) || file.size() > std::numeric_limits<qint32>::max())
    return fail(catalogue_.text(Msg::DatabaseUnreadable));
  view_.setProgressRange(0, file.size() / 1024);
  qint64 used = 0;
  const ReadOutcome read = readDeclaredBytes(file, view_, used);
  if (read == ReadOutcome::Cancelled) return LoadResult{false, true, {}};
  if (read == ReadOutcome::Failed) return fail(catalogue_.text(Msg::DatabaseUnreadable));

  const auto unreadable = [&] {
    state_.iPodSongs.clear();
    state_.iPodPlaylists.clear();
    return fail(catalogue_.text(Msg::DatabaseUnreadable));
  };
  // A compressed database is inflated into memory and the mapping let go; the readers then walk the
  // inflated bytes exactly as they walk a plain file.
  const QByteArrayView database = file.bytes().first(used);
  DBBuffer buffer(database);
  if (isCompressedDatabase(database)) {
    view_.setProgressRange(0, 0);
    InflatedDatabase inflated = inflateDatabase(database, [this] { return !view_.pumpMessages(); });
    if (!file.intact()) return unreadable();
    switch (inflated.status) {
      case InflateStatus::Inflated:
        break;
      case InflateStatus::Cancelled:
        return LoadResult{false, true, {}};
      case InflateStatus::SizeMismatch:
        return fail(catalogue_.text(Msg::CompressedDatabaseSizeMismatch));
      case InflateStatus::Damaged:
        return fail(catalogue_.text(Msg::CompressedDatabaseDamaged));
      case InflateStatus::TooLarge:
        return fail(
            catalogue_.format(Msg::CompressedDatabaseTooLarge, {QString::number(inflated.limit / (1024 * 1024))}));
    }
    file.unmap();
    buffer = DBBuffer(std::move(inflated.bytes));
  }

  // A file that shrinks during the parse (the iPod is pulled out) reads as zeros from its new end;
  // whatever the readers made of those is dropped and the file counts as unreadable.
  ParseContext ctx{std::move(buffer), 0, catalogue_, log_, view_};
  const bool header = CheckDatabaseHeader(ctx);
  if (!file.intact()) return unreadable();
  if (!header) return fail(catalogue_.text(Msg::DatabaseCorrupt));
  const bool tracks = ReadTracks(ctx, state_.iPodSongs, renderer, iPodRoot);
  if (!file.intact()) return unreadable();
  if (!tracks) return fail(catalogue_.text(Msg::ErrorLoadingDatabase));
  const bool playlists = ReadPlaylists(ctx, state_.iPodPlaylists);
  if (!file.intact()) return unreadable();
  if (!playlists) return fail(catalogue_.text(Msg::ErrorLoadingDatabase));
  ctx.buffer.release();
  file.unmap();
  ResolveMembers(state_.iPodPlaylists, state_.iPodSongs);
  // The plays and playlists the iPod recorded since its last sync lie beside the database it keeps.
  MergeSinceLastSync(info.absolutePath(), state_.iPodSongs, state_.iPodPlaylists, renderer, catalogue_, log_);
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
