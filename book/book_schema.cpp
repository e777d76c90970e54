/*
 * Creates and upgrades the book's tables. Each migration is a list of SQL statements with an
 * engine-neutral key placeholder. MigrateSchema reads the version stored in schema_version and,
 * inside one write transaction, runs every migration above it up to the one asked for, recording
 * each step's version as it goes. On a server the transaction first takes an advisory lock, so two
 * programs opening the same new book do not both create it.
 */
#include "book/book_schema.h"

#include <array>
#include <string>

namespace {

// A migration's statements; "{id}" is each engine's generated key.
struct TMigration {
  // Versions run 1, 2 in the array below; 0 stands for a database without tables yet.
  int version;
  std::span<const std::string_view> statements;
};

// Orders, positions and panes carry version, changed_at and changed_by, which the order book uses
// to refuse a write based on a stale read; customers, inspections and events do not.
constexpr std::string_view kVersion1[] = {
    "CREATE TABLE customers ("
    " id {id},"
    " name TEXT NOT NULL UNIQUE,"
    " created_at TEXT NOT NULL, created_by TEXT NOT NULL)",
    "CREATE TABLE orders ("
    " id {id},"
    " number TEXT NOT NULL UNIQUE,"
    " customer_id BIGINT NOT NULL REFERENCES customers(id),"
    " status TEXT NOT NULL,"
    " due TEXT,"
    " created_at TEXT NOT NULL, created_by TEXT NOT NULL,"
    " version BIGINT NOT NULL, changed_at TEXT NOT NULL, changed_by TEXT NOT NULL)",
    "CREATE TABLE positions ("
    " id {id},"
    " order_id BIGINT NOT NULL REFERENCES orders(id),"
    " seq BIGINT NOT NULL,"
    " mark TEXT NOT NULL,"
    " shape_kind TEXT NOT NULL,"
    " first_name TEXT, first_text TEXT, second_name TEXT, second_text TEXT,"
    " profile TEXT, fit_tolerance TEXT,"
    " drawing_file TEXT, drawing_hash TEXT, drawing_chain TEXT,"
    " face TEXT, glass TEXT, legs TEXT, pane_height TEXT,"
    " quantity BIGINT NOT NULL,"
    " remarks TEXT,"
    " version BIGINT NOT NULL, changed_at TEXT NOT NULL, changed_by TEXT NOT NULL,"
    " UNIQUE (order_id, seq), UNIQUE (order_id, mark))",
    "CREATE TABLE panes ("
    " id {id},"
    " code TEXT NOT NULL UNIQUE,"
    " position_id BIGINT NOT NULL REFERENCES positions(id),"
    " piece BIGINT NOT NULL,"
    " status TEXT NOT NULL,"
    " verdict TEXT,"
    " version BIGINT NOT NULL, changed_at TEXT NOT NULL, changed_by TEXT NOT NULL,"
    " UNIQUE (position_id, piece))",
    "CREATE TABLE inspections ("
    " id {id},"
    " pane_id BIGINT NOT NULL REFERENCES panes(id),"
    " verdict TEXT NOT NULL,"
    " inspector TEXT NOT NULL,"
    " inspected_at TEXT NOT NULL,"
    " record TEXT NOT NULL)",
    "CREATE TABLE events ("
    " id {id},"
    " at TEXT NOT NULL, by_user TEXT NOT NULL,"
    " entity TEXT NOT NULL, entity_key TEXT NOT NULL, action TEXT NOT NULL,"
    " before_value TEXT, after_value TEXT)",
};

// The lookups of a large order: its positions, their panes, a pane's
// inspections and an entity's events, each by index rather than by scan.
constexpr std::string_view kVersion2[] = {
    "CREATE INDEX panes_by_position ON panes (position_id, piece)",
    "CREATE INDEX inspections_by_pane ON inspections (pane_id, id)",
    "CREATE INDEX events_by_key ON events (entity, entity_key, id)",
};

// Must stay in ascending version order: MigrateSchema applies the entries in array order, so an
// entry listed too early would run against tables not made yet.
constexpr std::array kMigrations = {
    TMigration{1, kVersion1},
    TMigration{2, kVersion2},
};
// Adding a migration without raising kSchemaVersion, or the reverse, fails to compile.
static_assert(kMigrations.back().version == kSchemaVersion);

// Each "{id}" becomes the engine's auto-numbered key: for SQLite, " id {id}," becomes " id INTEGER
// PRIMARY KEY,". Searching again from the start is enough because neither replacement contains
// "{id}".
std::string ForEngine(std::string_view statement, TEngine engine) {
  std::string text(statement);
  const std::string_view id = engine == TEngine::Sqlite
                                  ? "INTEGER PRIMARY KEY"
                                  : "BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY";
  for (std::size_t at = text.find("{id}"); at != std::string::npos; at = text.find("{id}")) {
    text.replace(at, 4, id);
  }
  return text;
}

// Asks the engine's catalog, because selecting from a missing schema_version table would raise an
// error instead of saying the book is new.
bool HasVersionTable(IDatabase& db) {
  const std::vector<TDbRow> rows =
      db.Engine() == TEngine::Sqlite
          ? db.Query("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?",
                     std::array<TDbValue, 1>{std::string("schema_version")})
          : db.Query(
                "SELECT 1 FROM information_schema.tables WHERE table_schema = "
                "current_schema() AND table_name = ?",
                std::array<TDbValue, 1>{std::string("schema_version")});
  return !rows.empty();
}

int ReadVersion(IDatabase& db) {
  if (!HasVersionTable(db)) return 0;
  const std::vector<TDbRow> rows = db.Query("SELECT version FROM schema_version");
  // Two rows, no row or a NULL version means the table was altered outside this code, so the book
  // is reported Damaged rather than guessed at.
  if (rows.size() != 1 || !rows[0][0]) {
    throw EDatabase(EDatabase::TKind::Damaged,
                    db.Name() + ": the schema_version table does not hold one version");
  }
  return std::stoi(*rows[0][0]);
}

}  // namespace

ESchemaTooNew::ESchemaTooNew(int book, int known)
    : Exception("the book is at schema version " + std::to_string(book) +
                "; this bentcalc knows versions up to " + std::to_string(known) +
                ": use a newer bentcalc"),
      book_(book) {}

int SchemaVersionOf(IDatabase& db) {
  return ReadVersion(db);
}

int MigrateSchema(IDatabase& db, int upTo) {
  // Opened for writing so that, on SQLite, a second program opening the same file waits for this
  // one's whole migration.
  TTransaction transaction(db);
  // Two programs opening a new server book at once: one creates, the other
  // waits and finds it made (SQLite's BEGIN IMMEDIATE already queues them).
  if (db.Engine() == TEngine::Postgres) {
    // The lock is held until this transaction ends; the key is a fixed constant, so every program
    // opening the server book contends for the same lock.
    db.Query("SELECT pg_advisory_xact_lock(?)", std::array<TDbValue, 1>{std::int64_t{0x62656e74}});
  }
  const int found = ReadVersion(db);
  // Thrown before anything is written, so the destructor's rollback leaves a newer book untouched.
  if (found > kSchemaVersion) throw ESchemaTooNew(found, kSchemaVersion);
  // Returns without Commit: the transaction has only read, and its rollback ends it.
  if (found >= upTo) return found;
  // A new book gets schema_version at 0 first, so the UPDATE after each migration has a row to
  // change.
  if (found == 0) {
    db.Query("CREATE TABLE schema_version (version INTEGER NOT NULL)");
    db.Query("INSERT INTO schema_version (version) VALUES (0)");
  }
  for (const TMigration& migration : kMigrations) {
    // Example: found 1 with upTo 2 skips migration 1 and runs only migration 2; a test asking for
    // upTo 1 on a new book runs only migration 1.
    if (migration.version <= found || migration.version > upTo) continue;
    for (std::string_view statement : migration.statements) {
      db.Query(ForEngine(statement, db.Engine()));
    }
    // Written after each step, inside the same transaction, so a failure in a later step rolls the
    // version back too.
    db.Query("UPDATE schema_version SET version = ?",
             std::array<TDbValue, 1>{std::int64_t{migration.version}});
  }
  transaction.Commit();
  // Returns the version before migrating, not after: 0 tells the caller a new book was created.
  return found;
}
