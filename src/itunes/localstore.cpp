/*
 * Keeps the library in an SQLite file: tracks, playlists with ordered items, and a meta table
 * holding a random library identity plus two counters, changes and mirrored. The constructor
 * creates the file when it is absent, by building it under a temporary name and renaming it, then
 * opens it, tunes the connection, validates the layout and prepares every query once in
 * Statements. Each write runs in its own transaction and raises changes by one, so comparing
 * changes with mirrored shows whether the XML mirror is stale. Each read steps a shared prepared
 * statement and resets it afterwards so that the next caller starts afresh. beginChanges and
 * endChanges keep a stack of outer transactions around several writes.
 */
#include "itunes/localstore.h"

#include <algorithm>

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include "itunes/sqlitestatement.h"

namespace {

// The layout this program writes; a store with a higher number comes from a newer program.
constexpr int kSchemaVersion = 1;

// The order of these columns fixes the indexes readTrack reads, 0 for id up to 17 for
// date_added_ms; adding a column means changing both.
const char* const kTrackColumns =
    "id, location, size, name, artist, album, genre, composer, comment, track_number, disc_number, year, "
    "total_time_ms, bit_rate, rating, play_count, played_date_ms, date_added_ms";

QString storeMessage(const QString& path, const QString& reason) {
  return QStringLiteral("The library store \"%1\" cannot be opened: %2").arg(path, reason);
}

// For example ("SELECT ", " FROM tracks WHERE id = ?1") gives "SELECT id, location, ...
// date_added_ms FROM tracks WHERE id = ?1".
QByteArray withTrackColumns(const char* head, const char* tail) { return QByteArray(head) + kTrackColumns + tail; }

}  // namespace

// One prepared statement per query, built once per connection in the constructor. Each is shared,
// so a user must reset it before another caller can bind and step it.
struct LocalStore::Statements {
  explicit Statements(sqlite3* db)
      : dataVersion(db, "PRAGMA data_version"),
        playlists(db, "SELECT id, kind, smart, special_kind, name FROM playlists ORDER BY kind <> 1, id"),
        playlist(db, "SELECT id, kind, smart, special_kind, name FROM playlists WHERE id = ?1"),
        insertPlaylist(db, "INSERT INTO playlists (kind, smart, special_kind, name) VALUES (?1, ?2, ?3, ?4)"),
        allTracks(db, "SELECT id FROM tracks ORDER BY id"),
        playlistTracks(db, "SELECT track_id FROM playlist_items WHERE playlist_id = ?1 ORDER BY position"),
        trackAtLocation(db, "SELECT id FROM tracks WHERE location = ?1"),
        track(db, withTrackColumns("SELECT ", " FROM tracks WHERE id = ?1").constData()),
        everyTrack(db, withTrackColumns("SELECT ", " FROM tracks ORDER BY id").constData()),
        tracksBetween(db,
                      withTrackColumns("SELECT ", " FROM tracks WHERE id BETWEEN ?1 AND ?2 ORDER BY id").constData()),
        insertTrack(db,
                    "INSERT INTO tracks (location, size, name, artist, album, genre, composer, comment, track_number, "
                    "disc_number, year, total_time_ms, bit_rate, rating, play_count, played_date_ms, date_added_ms) "
                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17)"),
        insertMember(db,
                     "INSERT INTO playlist_items (playlist_id, position, track_id) VALUES (?1, "
                     "(SELECT COALESCE(MAX(position), 0) + 1 FROM playlist_items WHERE playlist_id = ?1), ?2)"),
        setSize(db, "UPDATE tracks SET size = ?2 WHERE id = ?1 AND size <> ?2"),
        setRating(db, "UPDATE tracks SET rating = ?2 WHERE id = ?1"),
        setPlayCount(db, "UPDATE tracks SET play_count = ?2 WHERE id = ?1"),
        setPlayedDate(db, "UPDATE tracks SET played_date_ms = ?2 WHERE id = ?1"),
        setDiscNumberIfNone(db,
                            "UPDATE tracks SET disc_number = CASE WHEN disc_number = 0 THEN ?2 ELSE disc_number END "
                            "WHERE id = ?1"),
        metaValue(db, "SELECT value FROM meta WHERE key = ?1"),
        countChange(db, "UPDATE meta SET value = value + 1 WHERE key = 'changes'"),
        setMirrored(db, "UPDATE meta SET value = MAX(value, ?1) WHERE key = 'mirrored'") {}

  SqliteStatement dataVersion;
  // Ordering by kind <> 1 puts the library playlist (kind 1, which sorts as 0) first and the rest
  // after it, each group ordered by id.
  SqliteStatement playlists;
  SqliteStatement playlist;
  SqliteStatement insertPlaylist;
  SqliteStatement allTracks;
  SqliteStatement playlistTracks;
  SqliteStatement trackAtLocation;
  SqliteStatement track;
  SqliteStatement everyTrack;
  SqliteStatement tracksBetween;
  SqliteStatement insertTrack;
  // The position is one more than the playlist's largest, so the first item of an empty playlist
  // gets position 1 and new items are always appended.
  SqliteStatement insertMember;
  // The size <> ?2 condition makes writing an unchanged size touch no row, so setTrackValue
  // returns false and no change is counted.
  SqliteStatement setSize;
  SqliteStatement setRating;
  SqliteStatement setPlayCount;
  SqliteStatement setPlayedDate;
  // The row matches whenever the track exists, even when its disc number is kept, so a call for an
  // existing track counts as one change.
  SqliteStatement setDiscNumberIfNone;
  SqliteStatement metaValue;
  SqliteStatement countChange;
  // MAX keeps the recorded count from ever moving backwards, for example when an older snapshot
  // finishes writing last.
  SqliteStatement setMirrored;
};

namespace {

// The layout of a new store, in one transaction.
const char* const kSchema =
    "CREATE TABLE meta (key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
    "CREATE TABLE tracks (id INTEGER PRIMARY KEY, location TEXT NOT NULL UNIQUE, size INTEGER NOT NULL,"
    " name TEXT NOT NULL, artist TEXT NOT NULL, album TEXT NOT NULL, genre TEXT NOT NULL,"
    " composer TEXT NOT NULL, comment TEXT NOT NULL, track_number INTEGER NOT NULL,"
    " disc_number INTEGER NOT NULL, year INTEGER NOT NULL, total_time_ms INTEGER NOT NULL,"
    " bit_rate INTEGER NOT NULL, rating INTEGER NOT NULL, play_count INTEGER NOT NULL,"
    " played_date_ms INTEGER, date_added_ms INTEGER NOT NULL);"
    "CREATE TABLE playlists (id INTEGER PRIMARY KEY, kind INTEGER NOT NULL, smart INTEGER NOT NULL,"
    " special_kind INTEGER NOT NULL, name TEXT NOT NULL);"
    "CREATE TABLE playlist_items (playlist_id INTEGER NOT NULL REFERENCES playlists(id),"
    " position INTEGER NOT NULL, track_id INTEGER NOT NULL REFERENCES tracks(id),"
    " PRIMARY KEY (playlist_id, position)) WITHOUT ROWID;"
    "INSERT INTO playlists (kind, smart, special_kind, name) VALUES (1, 0, 0, 'Library');"
    "INSERT INTO meta (key, value) VALUES ('changes', 0), ('mirrored', 0);"
    "PRAGMA user_version = 1;";

// The busy flag passes on whether the failure was a lock held by another connection rather than a
// damaged or foreign file.
[[noreturn]] void refuse(const QString& path, const QString& reason, bool busy = false) {
  throw LibraryError(storeMessage(path, reason), busy);
}

// SQLite's own words for a failure, or the failure's when it did not come from SQLite.
QString reasonOf(const LibraryError& error) {
  // Only SqliteError carries SQLite's message; any other LibraryError falls back to its what()
  // text.
  const auto* sqlite = dynamic_cast<const SqliteError*>(&error);
  return sqlite ? sqlite->reason() : QString::fromUtf8(error.what());
}

// Returns an open connection or throws; the caller owns the handle and must close it.
sqlite3* openDatabase(const QString& path, int flags) {
  sqlite3* db = nullptr;
  const int result = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
  if (result == SQLITE_OK) return db;
  // SQLite can return a handle even when opening fails, and it has to be closed to free it; a null
  // handle means SQLite could not allocate one.
  const QString reason = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
  sqlite3_close(db);
  // SQLITE_BUSY and SQLITE_LOCKED are passed on as busy, so a caller can tell a lock from other
  // failures.
  refuse(path, reason, result == SQLITE_BUSY || result == SQLITE_LOCKED);
}

}  // namespace

void LocalStore::createStore(const QString& path) {
  // Built under a name of its own and put in place whole, so that no one ever finds a store that
  // is half made; a file that a dying creator leaves under the final name would be refused.
  const QString building = path + QStringLiteral(".%1.new").arg(QCoreApplication::applicationPid());
  // What a creator killed part way left behind; a creation takes a moment, so one an hour old is
  // nobody's any more.
  const QFileInfo store(path);
  // Matches the temporary files of every process, for example "Library.db.4711.new", not only this
  // one's.
  const QFileInfoList leftovers =
      store.dir().entryInfoList({store.fileName() + QStringLiteral(".*.new")}, QDir::Files | QDir::Hidden);
  for (const QFileInfo& leftover : leftovers) {
    // Only leftovers older than 3600 seconds are removed, so a creation still running in another
    // process keeps its file.
    if (leftover.lastModified().secsTo(QDateTime::currentDateTime()) > 3600) QFile::remove(leftover.filePath());
  }
  // Removes a file left under this process's own temporary name, so the new database starts from
  // an empty file.
  QFile::remove(building);
  sqlite3* db = openDatabase(building, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  try {
    SqliteTransaction transaction(db);
    sqliteExecute(db, kSchema);
    SqliteStatement id(db, "INSERT INTO meta (key, value) VALUES ('persistent_id', ?1)");
    // The random 64-bit identity is stored as a signed integer; checkSchema casts it back to
    // unsigned, and the bits come back unchanged.
    id.bind(1, static_cast<qint64>(QRandomGenerator::system()->generate64())).run();
    transaction.commit();
  } catch (const LibraryError& error) {
    sqlite3_close(db);
    QFile::remove(building);
    refuse(path, reasonOf(error), error.busy());
  }
  sqlite3_close(db);
  // Never over a store that another program made in the meantime: that one is used.
  if (!QFile::rename(building, path)) {
    QFile::remove(building);
    // The rename fails when the target already exists. If the target exists, another creator's
    // store is kept and used; the error is raised only if there is still no store at all.
    if (!QFileInfo::exists(path)) refuse(path, QStringLiteral("it cannot be created in its folder"));
  }
}

// Opens the store at path, creating it when no file exists, and throws LibraryError when it cannot
// be used.
LocalStore::LocalStore(const QString& path) : path_(path) {
  const QFileInfo file(path);
  if (!file.exists()) {
    createStore(path);
  } else if (file.isFile() && file.size() == 0) {
    // SQLite would take an empty file for a new database and build a fresh library in it.
    refuse(path, QStringLiteral("the file is empty"));
  }
  // Opens without SQLITE_OPEN_CREATE: the file exists by now, so a missing one is an error rather
  // than a new, empty database.
  db_ = openDatabase(path, SQLITE_OPEN_READWRITE);
  try {
    // A second program (the window and the command line) may hold the store for a moment.
    sqlite3_busy_timeout(db_, 5000);
    // The write-ahead log keeps the store whole when the process dies at any point; NORMAL
    // syncing gives up only the last changes on a power cut, never the store's integrity.
    sqliteExecute(db_, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON");
    // A run reads every track more than once (the snapshot, the tracks an import finds, each
    // playlist's members): a cache that holds a large library's store (50,000 tracks take about
    // 10 MB) serves the later reads from memory instead of reading each page from the file again.
    sqliteExecute(db_, "PRAGMA cache_size = -32768");
    // The schema is checked before Statements is built, because preparing the queries needs the
    // tables to exist.
    checkSchema();
    statements_ = std::make_unique<Statements>(db_);
  } catch (const LibraryError& error) {
    // Statements is dropped before the connection it was prepared on is closed, and db_ is cleared
    // before the error is thrown.
    statements_.reset();
    sqlite3_close(db_);
    db_ = nullptr;
    refuse(path, reasonOf(error), error.busy());
  }
}

LocalStore::~LocalStore() {
  // Scopes left open are undone before the connection goes.
  while (!scopes_.empty()) scopes_.pop_back();
  // Prepared statements go before the connection they belong to.
  statements_.reset();
  sqlite3_close(db_);
}

// Reads the layout version, library identity and library playlist inside one read transaction,
// then adds any missing counters in a separate write transaction.
void LocalStore::checkSchema() {
  SqliteTransaction transaction(db_, SqliteTransaction::Read);
  SqliteStatement version(db_, "PRAGMA user_version");
  version.step();
  const qint64 schema = version.integer(0);
  version.reset();
  if (schema > kSchemaVersion) throw LibraryError("it was written by a newer version of Songlift");
  // user_version 0 means the store was not written by this program: any objects mean another
  // program's database, none means an empty file.
  if (schema == 0) {
    SqliteStatement objects(db_, "SELECT COUNT(*) FROM sqlite_master");
    objects.step();
    if (objects.integer(0) != 0) throw LibraryError("it is a database of another program");
    throw LibraryError("it holds no library");
  }
  SqliteStatement id(db_, "SELECT value FROM meta WHERE key = 'persistent_id'");
  if (!id.step()) throw LibraryError("it has no library identity");
  persistentId_ = static_cast<quint64>(id.integer(0));
  id.reset();
  // The library playlist is the kind-1 playlist with the lowest id, and members() and addTrack
  // treat it specially.
  SqliteStatement library(db_, "SELECT id FROM playlists WHERE kind = 1 ORDER BY id LIMIT 1");
  if (!library.step()) throw LibraryError("it has no library playlist");
  libraryPlaylist_ = library.integer(0);
  library.reset();
  SqliteStatement counters(db_, "SELECT COUNT(*) FROM meta WHERE key IN ('changes', 'mirrored')");
  counters.step();
  // One counter present and the other missing gives 1, not 2; INSERT OR IGNORE then adds the
  // missing counter at 0 and leaves the present one as it is.
  const bool countersMissing = counters.integer(0) != 2;
  counters.reset();
  // The read transaction is committed first, so the write transaction below is not nested inside
  // it.
  transaction.commit();
  if (countersMissing) {
    SqliteTransaction add(db_);
    sqliteExecute(db_, "INSERT OR IGNORE INTO meta (key, value) VALUES ('changes', 0), ('mirrored', 0)");
    add.commit();
  }
}

void LocalStore::beginChanges() {
  // A failure inside the scope may have made SQLite undo the whole transaction around it; what
  // follows must not pass for part of it.
  if (!scopes_.empty() && sqlite3_get_autocommit(db_)) {
    throw LibraryError("The library store undid the changes of this batch after a failure");
  }
  // Opens one more outer transaction; every write until the matching endChanges happens inside it.
  scopes_.push_back(std::make_unique<SqliteTransaction>(db_));
}

// Closes the innermost scope. With keep false, the scope is dropped without a commit. With no
// scope open, the call does nothing.
void LocalStore::endChanges(bool keep) {
  if (scopes_.empty()) return;
  std::unique_ptr<SqliteTransaction> scope = std::move(scopes_.back());
  scopes_.pop_back();
  if (keep) scope->commit();
}

// Returns 0 when the key is missing, and resets the statement before returning.
qint64 LocalStore::metaValue(const char* key) {
  SqliteStatement& statement = statements_->metaValue;
  statement.bind(1, QString::fromLatin1(key));
  const qint64 value = statement.step() ? statement.integer(0) : 0;
  statement.reset();
  return value;
}

qint64 LocalStore::changeCount() { return metaValue("changes"); }

qint64 LocalStore::mirroredChangeCount() { return metaValue("mirrored"); }

// The stored count never moves backwards; see setMirrored.
void LocalStore::setMirroredChangeCount(qint64 count) { statements_->setMirrored.bind(1, count).run(); }

void LocalStore::countChange() { statements_->countChange.run(); }

// The caller keeps the returned object alive to read from one consistent snapshot, as
// writeLibraryMirror does.
std::unique_ptr<SqliteTransaction> LocalStore::readTransaction() {
  return std::make_unique<SqliteTransaction>(db_, SqliteTransaction::Read);
}

// SQLite changes this value when another connection commits, but not for this connection's own
// commits, so it shows outside changes.
qint64 LocalStore::dataVersion() {
  SqliteStatement& statement = statements_->dataVersion;
  statement.step();
  const qint64 version = statement.integer(0);
  statement.reset();
  return version;
}

namespace {

// Column indexes follow the SELECT lists of the playlists and playlist statements.
LibraryPlaylist readPlaylist(const SqliteStatement& statement) {
  LibraryPlaylist playlist;
  playlist.id = statement.integer(0);
  playlist.kind = static_cast<int>(statement.integer(1));
  playlist.smart = statement.integer(2) != 0;
  playlist.specialKind = static_cast<int>(statement.integer(3));
  playlist.name = statement.text(4);
  return playlist;
}

QDateTime dateFromMs(const SqliteStatement& statement, int column) {
  // A NULL column gives an invalid QDateTime, which writeTrack reads as never played.
  if (statement.isNull(column)) return {};
  return QDateTime::fromMSecsSinceEpoch(statement.integer(column), Qt::UTC);
}

}  // namespace

// Returns the library playlist first, then the others in id order.
QList<LibraryPlaylist> LocalStore::playlists() {
  SqliteStatement& statement = statements_->playlists;
  QList<LibraryPlaylist> result;
  while (statement.step()) result.append(readPlaylist(statement));
  statement.reset();
  return result;
}

std::optional<LibraryPlaylist> LocalStore::playlist(LibraryPlaylistId id) {
  SqliteStatement& statement = statements_->playlist;
  std::optional<LibraryPlaylist> result;
  if (statement.bind(1, id).step()) result = readPlaylist(statement);
  statement.reset();
  return result;
}

LibraryPlaylistId LocalStore::createPlaylist(const QString& name, int kind, bool smart, int specialKind) {
  SqliteTransaction transaction(db_);
  statements_->insertPlaylist.bind(1, kind).bind(2, smart ? 1 : 0).bind(3, specialKind).bind(4, name).run();
  // Read straight after the insert on this connection, before countChange runs.
  const LibraryPlaylistId id = sqlite3_last_insert_rowid(db_);
  countChange();
  transaction.commit();
  return id;
}

QVector<LibraryTrackId> LocalStore::members(LibraryPlaylistId playlist) {
  // The library playlist has no playlist_items rows; its members are every track in id order, so
  // only the other statement needs binding.
  SqliteStatement& statement =
      playlist == libraryPlaylist_ ? statements_->allTracks : statements_->playlistTracks.bind(1, playlist);
  QVector<LibraryTrackId> ids;
  while (statement.step()) ids.append(statement.integer(0));
  statement.reset();
  return ids;
}

// Locations are unique, so at most one id is returned.
std::optional<LibraryTrackId> LocalStore::trackAtLocation(const QString& location) {
  SqliteStatement& statement = statements_->trackAtLocation;
  std::optional<LibraryTrackId> result;
  if (statement.bind(1, location).step()) result = statement.integer(0);
  statement.reset();
  return result;
}

// Reads a row whose columns are in kTrackColumns order; only played_date_ms may be NULL.
StoredTrack LocalStore::readTrack(SqliteStatement& statement) const {
  StoredTrack track;
  track.id = statement.integer(0);
  track.location = statement.text(1);
  track.size = statement.integer(2);
  track.name = statement.text(3);
  track.artist = statement.text(4);
  track.album = statement.text(5);
  track.genre = statement.text(6);
  track.composer = statement.text(7);
  track.comment = statement.text(8);
  track.trackNumber = static_cast<int>(statement.integer(9));
  track.discNumber = static_cast<int>(statement.integer(10));
  track.year = static_cast<int>(statement.integer(11));
  track.totalTimeMs = statement.integer(12);
  track.bitRate = static_cast<int>(statement.integer(13));
  track.rating = static_cast<int>(statement.integer(14));
  track.playCount = static_cast<int>(statement.integer(15));
  track.playedDate = dateFromMs(statement, 16);
  track.dateAdded = dateFromMs(statement, 17);
  return track;
}

std::optional<StoredTrack> LocalStore::track(LibraryTrackId id) {
  SqliteStatement& statement = statements_->track;
  std::optional<StoredTrack> result;
  if (statement.bind(1, id).step()) result = readTrack(statement);
  statement.reset();
  return result;
}

QVector<StoredTrack> LocalStore::tracks(const QVector<LibraryTrackId>& ids) {
  // One read transaction for the lot: each statement outside one would take and drop the store's
  // locks on its own.
  SqliteTransaction snapshot(db_, SqliteTransaction::Read);
  QVector<StoredTrack> result;
  result.reserve(ids.size());
  // Ids in rising order and close together (a run of the library's own list) are read in one walk
  // over their range, which skips the search for each; the rows between that are not asked for are
  // passed over.
  const bool rising = std::is_sorted(ids.begin(), ids.end()) && std::adjacent_find(ids.begin(), ids.end()) == ids.end();
  // A strictly rising list is read in one range walk when it is dense. For example, ids {10, 11,
  // 13, 15} have size 4 and span 5, and 5 < 8, so rows 10 to 15 are read and rows 12 and 14
  // skipped. The ids {1, 100} have span 99, which is not below 4, so each is looked up on its own.
  if (!ids.isEmpty() && rising && ids.back() - ids.front() < 2 * ids.size()) {
    SqliteStatement& statement = statements_->tracksBetween.bind(1, ids.front()).bind(2, ids.back());
    auto wanted = ids.begin();
    // The walk stops as soon as every wanted id is reached. Ids with no row are passed over, so
    // the result can be shorter than ids.
    while (wanted != ids.end() && statement.step()) {
      const LibraryTrackId id = statement.integer(0);
      while (wanted != ids.end() && *wanted < id) ++wanted;
      if (wanted != ids.end() && *wanted == id) {
        result.append(readTrack(statement));
        ++wanted;
      }
    }
    statement.reset();
    return result;
  }
  // Unsorted or repeated ids are looked up one at a time, which keeps their order and their
  // repeats; missing ids are left out.
  SqliteStatement& statement = statements_->track;
  for (const LibraryTrackId id : ids) {
    if (statement.bind(1, id).step()) result.append(readTrack(statement));
    statement.reset();
  }
  return result;
}

void LocalStore::forEachTrack(const std::function<void(const StoredTrack&)>& visit) {
  SqliteStatement& statement = statements_->everyTrack;
  try {
    while (statement.step()) visit(readTrack(statement));
  } catch (...) {
    statement.reset();
    throw;
  }
  statement.reset();
}

// Runs without a transaction of its own, so the caller provides one, as addTrack does.
void LocalStore::insertMember(LibraryPlaylistId playlist, LibraryTrackId track) {
  statements_->insertMember.bind(1, playlist).bind(2, track).run();
}

LibraryTrackId LocalStore::addTrack(const StoredTrack& track, LibraryPlaylistId playlist) {
  SqliteTransaction transaction(db_);
  LibraryTrackId id = 0;
  // A track already at this location is reused as it is: its stored fields are not updated from
  // track, but it is still added to the playlist and a change is counted.
  if (const auto known = trackAtLocation(track.location)) {
    id = *known;
  } else {
    SqliteStatement& insert = statements_->insertTrack;
    insert.bind(1, track.location).bind(2, track.size).bind(3, track.name).bind(4, track.artist);
    insert.bind(5, track.album).bind(6, track.genre).bind(7, track.composer).bind(8, track.comment);
    insert.bind(9, track.trackNumber).bind(10, track.discNumber).bind(11, track.year).bind(12, track.totalTimeMs);
    insert.bind(13, track.bitRate).bind(14, track.rating).bind(15, track.playCount);
    if (track.playedDate.isValid()) {
      insert.bind(16, track.playedDate.toMSecsSinceEpoch());
    } else {
      insert.bindNull(16);
    }
    insert.bind(17, track.dateAdded.toMSecsSinceEpoch());
    insert.run();
    id = sqlite3_last_insert_rowid(db_);
  }
  // The library playlist holds every track by definition, so no item row is written for it.
  if (playlist != libraryPlaylist_) insertMember(playlist, id);
  countChange();
  transaction.commit();
  return id;
}

bool LocalStore::setTrackValue(SqliteStatement& statement, LibraryTrackId track, qint64 value) {
  SqliteTransaction transaction(db_);
  statement.bind(1, track).bind(2, value).run();
  // Anything but one changed row, such as a missing track or an unchanged size, returns false
  // before the commit, and no change is counted.
  if (sqlite3_changes(db_) != 1) return false;
  countChange();
  transaction.commit();
  return true;
}

// Setters return true only when exactly one row was updated and the change was counted.
bool LocalStore::setSize(LibraryTrackId track, qint64 size) { return setTrackValue(statements_->setSize, track, size); }

bool LocalStore::setRating(LibraryTrackId track, int rating) {
  return setTrackValue(statements_->setRating, track, rating);
}

bool LocalStore::setPlayCount(LibraryTrackId track, int count) {
  return setTrackValue(statements_->setPlayCount, track, count);
}

bool LocalStore::setPlayedDate(LibraryTrackId track, const QDateTime& when) {
  return setTrackValue(statements_->setPlayedDate, track, when.toMSecsSinceEpoch());
}

bool LocalStore::setDiscNumberIfNone(LibraryTrackId track, int discNumber) {
  return setTrackValue(statements_->setDiscNumberIfNone, track, discNumber);
}
