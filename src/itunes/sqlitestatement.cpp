#include "itunes/sqlitestatement.h"

#include <sqlite3.h>

SqliteError::SqliteError(const QString& what, const QString& reason)
    : LibraryError(QStringLiteral("%1: %2").arg(what, reason).toStdString()), reason_(reason) {}

void throwSqliteError(sqlite3* db, const QString& what) {
  throw SqliteError(what, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory"));
}

void sqliteExecute(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    const QString reason = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    throw SqliteError(QStringLiteral("The library store refused a change"), reason);
  }
}

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) : db_(db) {
  if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr) != SQLITE_OK) {
    throwSqliteError(db, QStringLiteral("The library store cannot be read"));
  }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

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
  if (result == SQLITE_ROW) return true;
  if (result == SQLITE_DONE) return false;
  // The message belongs to the statement's connection; fetch it before reset clears it.
  const QString reason = QString::fromUtf8(sqlite3_errmsg(db_));
  sqlite3_reset(statement_);
  throw SqliteError(QStringLiteral("The library store failed"), reason);
}

void SqliteStatement::run() {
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
  // IMMEDIATE takes the write lock now, so a busy store fails here and not half-way through.
  sqliteExecute(db, mode == Write ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED");
}

SqliteTransaction::~SqliteTransaction() {
  if (open_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteTransaction::commit() {
  sqliteExecute(db_, "COMMIT");
  open_ = false;
}
