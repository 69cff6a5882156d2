/*
 * Wraps SQLite's C handles so that every failing call throws a SqliteError carrying SQLite's
 * reason and primary result code. Statements are prepared once and reused by binding and stepping
 * again. Transactions begin a real transaction when none is open, become named savepoints inside a
 * write transaction, and are undone by their destructor unless committed. After each statement
 * that may write, the one process-wide hook runs.
 */
#include "itunes/sqlitestatement.h"

#include <sqlite3.h>

namespace {

std::function<void()>& statementHook() {
  static std::function<void()> hook;
  return hook;
}

void statementRan() {
  if (statementHook()) statementHook()();
}

}  // namespace

// Masking keeps the primary code of an extended one: 517 (SQLITE_BUSY_SNAPSHOT) & 0xff is 5,
// SQLITE_BUSY, so it counts as busy.
SqliteError::SqliteError(const QString& what, const QString& reason, int code)
    : LibraryError(QStringLiteral("%1: %2").arg(what, reason).toStdString(),
                   (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED),
      reason_(reason),
      code_(code & 0xff) {}

void throwSqliteError(sqlite3* db, const QString& what) {
  // A null connection has no message of its own to ask for.
  if (!db) throw SqliteError(what, QStringLiteral("out of memory"), SQLITE_NOMEM);
  throw SqliteError(what, QString::fromUtf8(sqlite3_errmsg(db)), sqlite3_errcode(db));
}

void setSqliteStatementHook(std::function<void()> hook) { statementHook() = std::move(hook); }

void sqliteExecute(sqlite3* db, const char* sql) {
  char* message = nullptr;
  const int result = sqlite3_exec(db, sql, nullptr, nullptr, &message);
  if (result != SQLITE_OK) {
    // sqlite3_exec may leave message null; the connection's message stands in, and freeing null
    // does nothing.
    const QString reason = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    throw SqliteError(QStringLiteral("The library store refused a change"), reason, result);
  }
  statementRan();
}

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) : db_(db) {
  if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr) != SQLITE_OK) {
    throwSqliteError(db, QStringLiteral("The library store cannot be read"));
  }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

// Resetting also clears every binding, so a reused statement must bind all its parameters again,
// not only the changed ones.
void SqliteStatement::prepareForBinding() {
  if (stepped_) reset();
}

SqliteStatement& SqliteStatement::bind(int index, qint64 value) {
  prepareForBinding();
  sqlite3_bind_int64(statement_, index, value);
  return *this;
}

SqliteStatement& SqliteStatement::bind(int index, const QString& text) {
  prepareForBinding();
  const QByteArray utf8 = text.toUtf8();
  // SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 is gone when this returns.
  sqlite3_bind_text(statement_, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
  return *this;
}

SqliteStatement& SqliteStatement::bindNull(int index) {
  prepareForBinding();
  sqlite3_bind_null(statement_, index);
  return *this;
}

bool SqliteStatement::step() {
  stepped_ = true;
  const int result = sqlite3_step(statement_);
  if (result == SQLITE_ROW || result == SQLITE_DONE) {
    if (!sqlite3_stmt_readonly(statement_)) statementRan();
    return result == SQLITE_ROW;
  }
  // The message belongs to the statement's connection; fetch it before reset clears it.
  const QString reason = QString::fromUtf8(sqlite3_errmsg(db_));
  sqlite3_reset(statement_);
  throw SqliteError(QStringLiteral("The library store failed"), reason, result);
}

void SqliteStatement::run() {
  // Resetting afterwards ends the statement so that it holds nothing open between uses.
  step();
  reset();
}

void SqliteStatement::reset() {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
  stepped_ = false;
}

qint64 SqliteStatement::integer(int column) const { return sqlite3_column_int64(statement_, column); }

QString SqliteStatement::text(int column) const {
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  return QString::fromUtf8(bytes, sqlite3_column_bytes(statement_, column));
}

bool SqliteStatement::isNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

SqliteTransaction::SqliteTransaction(sqlite3* db, Mode mode) : db_(db) {
  // Autocommit on means no transaction is open on this connection.
  if (sqlite3_get_autocommit(db)) {
    // IMMEDIATE takes the write lock now, so a busy store fails here and not half-way through.
    sqliteExecute(db, mode == Write ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED");
    return;
  }
  if (mode == Read) {
    // The enclosing transaction already sees one state of the store.
    open_ = false;
    return;
  }
  // One counter across all connections, so each savepoint name is unique: the second nested write
  // is songlift_2.
  static quint64 savepoints = 0;
  savepoint_ = "songlift_" + QByteArray::number(++savepoints);
  sqliteExecute(db, ("SAVEPOINT " + savepoint_).constData());
}

SqliteTransaction::~SqliteTransaction() {
  if (!open_) return;
  if (savepoint_.isEmpty()) {
    // Errors are ignored here because a destructor cannot throw.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return;
  }
  // ROLLBACK TO undoes the changes but keeps the savepoint; RELEASE then drops it so the outer
  // transaction carries on.
  const QByteArray undo = "ROLLBACK TO " + savepoint_ + "; RELEASE " + savepoint_;
  sqlite3_exec(db_, undo.constData(), nullptr, nullptr, nullptr);
}

void SqliteTransaction::commit() {
  if (!open_) return;
  // If this throws, open_ stays true and the destructor rolls back.
  sqliteExecute(db_, savepoint_.isEmpty() ? "COMMIT" : ("RELEASE " + savepoint_).constData());
  open_ = false;
}
