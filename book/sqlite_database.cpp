#include "book/sqlite_database.h"

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

namespace {

class TSqliteDatabase final : public IDatabase {
 public:
  TSqliteDatabase(std::string path, sqlite3* db) : path_(std::move(path)), db_(db) {}
  ~TSqliteDatabase() override { sqlite3_close_v2(db_); }

  TEngine Engine() const override { return TEngine::Sqlite; }
  std::string Name() const override { return path_; }

  // BEGIN IMMEDIATE takes the write lock at the start, so a locked file fails here as Busy (after
  // the busy time-out) rather than partway through the writes.
  void Begin(bool write) override { Query(write ? "BEGIN IMMEDIATE" : "BEGIN", {}); }
  void Commit() override { Query("COMMIT", {}); }
  void Rollback() noexcept override {
    // sqlite3_get_autocommit is nonzero when no transaction is open, so the rollback is skipped
    // then; its result is ignored because this must not throw.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }

  std::vector<TDbRow> Query(std::string_view sql, std::span<const TDbValue> params) override {
    sqlite3_stmt* stmt = nullptr;
    const int prepared =
        sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (prepared != SQLITE_OK) Fail(prepared);
    // The statement is finalized on every exit, including the throws from Fail below.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> owner(stmt, sqlite3_finalize);
    for (std::size_t i = 0; i < params.size(); ++i) {
      // SQLite numbers its parameters from 1.
      const int index = static_cast<int>(i + 1);
      int bound = SQLITE_OK;
      if (const auto* n = std::get_if<std::int64_t>(&params[i])) {
        bound = sqlite3_bind_int64(stmt, index, *n);
      } else if (const auto* s = std::get_if<std::string>(&params[i])) {
        bound =
            sqlite3_bind_text64(stmt, index, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      } else {
        bound = sqlite3_bind_null(stmt, index);
      }
      if (bound != SQLITE_OK) Fail(bound);
    }
    std::vector<TDbRow> rows;
    for (;;) {
      const int step = sqlite3_step(stmt);
      if (step == SQLITE_DONE) break;
      if (step != SQLITE_ROW) Fail(step);
      const int columns = sqlite3_column_count(stmt);
      // A row starts with one empty value per column, and NULL columns stay empty.
      TDbRow& row = rows.emplace_back(static_cast<std::size_t>(columns));
      for (int c = 0; c < columns; ++c) {
        if (sqlite3_column_type(stmt, c) == SQLITE_NULL) continue;
        // Non-NULL values of every type are read as text, so integers and reals come back in
        // SQLite's text form.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
        row[static_cast<std::size_t>(c)] =
            std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, c)));
      }
    }
    changes_ = sqlite3_changes64(db_);
    return rows;
  }

  std::int64_t Changes() const override { return changes_; }

 private:
  [[noreturn]] void Fail(int code) const {
    // Extended codes keep the primary code in the low byte: SQLITE_BUSY_SNAPSHOT, 517, gives 517 &
    // 0xFF = 5, SQLITE_BUSY.
    const int primary = code & 0xFF;
    const EDatabase::TKind kind =
        primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? EDatabase::TKind::Damaged
        : primary == SQLITE_BUSY || primary == SQLITE_LOCKED  ? EDatabase::TKind::Busy
        : primary == SQLITE_CANTOPEN || primary == SQLITE_PERM || primary == SQLITE_READONLY
            ? EDatabase::TKind::CannotOpen
            : EDatabase::TKind::Failed;
    throw EDatabase(kind, "'" + path_ + "': " + sqlite3_errmsg(db_));
  }

  std::string path_;
  sqlite3* db_;
  std::int64_t changes_ = 0;
};

}  // namespace

std::unique_ptr<IDatabase> OpenSqliteDatabase(const std::string& path, int busyMs) {
  const std::filesystem::path fsPath(std::u8string(path.begin(), path.end()));
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(fsPath, error);
  // When status fails, as it does for a missing file, exists is false and the file is created
  // below.
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    throw EDatabase(EDatabase::TKind::Damaged, "'" + path + "': not a regular file");
  }
  sqlite3* db = nullptr;
  const int opened = sqlite3_open_v2(
      path.c_str(), &db,
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
      nullptr);
  if (opened != SQLITE_OK) {
    // A failed open can still leave a handle that carries the message; it is closed either way.
    const std::string reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(opened);
    sqlite3_close_v2(db);
    throw EDatabase(EDatabase::TKind::CannotOpen, "'" + path + "': " + reason);
  }
  sqlite3_busy_timeout(db, busyMs);
  sqlite3_extended_result_codes(db, 1);
  auto database = std::make_unique<TSqliteDatabase>(path, db);
  // The first statements read the file's header: a file that is no database
  // fails here, before anything is written to it.
  const std::vector<TDbRow> check = database->Query("PRAGMA quick_check(1)", {});
  // The quick check returns a single "ok" row, or with the limit of 1 its first problem.
  if (check.empty() || check[0].empty() || check[0][0] != "ok") {
    std::string reason = check.empty() || check[0].empty() || !check[0][0]
                             ? std::string("the quick check gave no answer")
                             : *check[0][0];
    // Newlines are replaced so that the reason stays on one message line.
    for (char& c : reason) {
      if (c == '\n') c = ' ';
    }
    throw EDatabase(EDatabase::TKind::Damaged, "'" + path + "': damaged: " + reason);
  }
  // WAL is switched on only after the check, so a damaged file is left unchanged.
  database->Query("PRAGMA journal_mode=WAL", {});
  database->Query("PRAGMA synchronous=FULL", {});
  database->Query("PRAGMA foreign_keys=ON", {});
  return database;
}
