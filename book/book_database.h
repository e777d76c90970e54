#pragma once

// The database under the order book: one connection to an SQLite file or a
// PostgreSQL server, statements with bound parameters only, one transaction
// at a time. The book (order_book.h) speaks to it; the tests open either.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "calc/errors.h"

enum class TEngine { Sqlite, Postgres };

// A value bound to a statement: NULL, an integer or a UTF-8 text.
using TDbValue = std::variant<std::monostate, std::int64_t, std::string>;

// One row of a result: each column's text, unset for NULL (integers as their
// decimal digits).
using TDbRow = std::vector<std::optional<std::string>>;

// A failure of the database itself. Kind says what the front end makes of it;
// Message() is the engine's own reason, with the book named and never a
// password.
class EDatabase : public Exception {
 public:
  enum class TKind {
    CannotOpen,  // no such folder, no permission, the server cannot be reached, login refused
    Damaged,     // not a database, a damaged file, a book of a newer schema
    Busy,        // locked by another user past the busy time-out
    Failed       // a statement failed: disk full, connection lost, a constraint
  };
  EDatabase(TKind kind, std::string message) : Exception(std::move(message)), kind_(kind) {}
  TKind Kind() const noexcept { return kind_; }

 private:
  TKind kind_;
};

class IDatabase {
 public:
  virtual ~IDatabase() = default;
  virtual TEngine Engine() const = 0;
  // The book as a message names it: the file, or the server's URL without a
  // password.
  virtual std::string Name() const = 0;
  // A transaction. One that writes takes the write lock at once (SQLite
  // BEGIN IMMEDIATE), so that two writers queue rather than fail half-way; a
  // reading one reads beside the writer (WAL).
  virtual void Begin(bool write) = 0;
  virtual void Commit() = 0;
  // Never throws: used when a transaction is abandoned.
  virtual void Rollback() noexcept = 0;
  // Runs one statement whose parameters are written `?`, bound in order;
  // returns its rows. Throws EDatabase.
  virtual std::vector<TDbRow> Query(std::string_view sql,
                                    std::span<const TDbValue> params = {}) = 0;
  // The rows the last INSERT, UPDATE or DELETE changed.
  virtual std::int64_t Changes() const = 0;
};

// A transaction for the scope: committed by Commit(), rolled back otherwise
// (an exception, a return before Commit).
enum class TAccess { Read, Write };

class TTransaction {
 public:
  explicit TTransaction(IDatabase& db, TAccess access = TAccess::Write) : db_(db) {
    db_.Begin(access == TAccess::Write);
  }
  TTransaction(const TTransaction&) = delete;
  TTransaction& operator=(const TTransaction&) = delete;
  ~TTransaction() {
    if (!done_) db_.Rollback();
  }
  void Commit() {
    db_.Commit();
    done_ = true;
  }

 private:
  IDatabase& db_;
  bool done_ = false;
};
