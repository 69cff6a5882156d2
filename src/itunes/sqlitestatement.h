#pragma once
// A thin owner of SQLite's C handles: every failure becomes a LibraryError that names what was
// being done and what SQLite said.

#include <QString>
#include <functional>

#include "itunes/musiclibrary.h"

struct sqlite3;
struct sqlite3_stmt;

// A failure SQLite reported: the words that say what failed, then SQLite's own reason. A store that
// another connection keeps locked (SQLITE_BUSY, SQLITE_LOCKED) is busy; any other failure is not.
class SqliteError : public LibraryError {
 public:
  SqliteError(const QString& what, const QString& reason, int code);
  // SQLite's reason alone, for callers that say what failed in their own words.
  const QString& reason() const { return reason_; }
  // SQLite's primary result code.
  int code() const { return code_; }

 private:
  QString reason_;
  int code_;
};

// The error SQLite reports on db, after the words that say what failed.
[[noreturn]] void throwSqliteError(sqlite3* db, const QString& what);

// Called after every statement that may change a store has run (transaction commands included),
// so that the fault tests can stop the process between any two of them. Empty in the program.
void setSqliteStatementHook(std::function<void()> hook);

// Runs one or more statements that return no rows.
void sqliteExecute(sqlite3* db, const char* sql);

class SqliteStatement {
 public:
  SqliteStatement(sqlite3* db, const char* sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  // Binding resets the statement first, so a statement is reused by binding and stepping again.
  SqliteStatement& bind(int index, qint64 value);
  SqliteStatement& bind(int index, const QString& text);
  SqliteStatement& bindNull(int index);
  // True while a row is there to read; false once the statement has run to its end.
  bool step();
  // Runs a statement that returns no row.
  void run();
  void reset();

  qint64 integer(int column) const;
  QString text(int column) const;
  bool isNull(int column) const;

 private:
  void prepareForBinding();

  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
  bool stepped_ = false;
};

// One transaction: what a write transaction changes between its start and commit() reaches the
// store whole, or not at all when it is left without commit (an exception, a killed process); a
// read transaction sees one state of the store throughout, whatever other connections write.
// Transactions nest: a write transaction begun inside another is a savepoint of it, which its own
// end keeps or undoes, and whose changes reach the store with the outermost commit; a read
// transaction inside another adds nothing.
class SqliteTransaction {
 public:
  enum Mode { Write, Read };
  explicit SqliteTransaction(sqlite3* db, Mode mode = Write);
  ~SqliteTransaction();
  SqliteTransaction(const SqliteTransaction&) = delete;
  SqliteTransaction& operator=(const SqliteTransaction&) = delete;
  void commit();

 private:
  sqlite3* db_;
  // Empty for an outermost transaction; else the savepoint's name.
  QByteArray savepoint_;
  bool open_ = true;
};
