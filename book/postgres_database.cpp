#include "book/postgres_database.h"

#include <libpq-fe.h>

#include <memory>

namespace {

using TResult = std::unique_ptr<PGresult, void (*)(PGresult*)>;

// libpq's message without its trailing line break; several lines joined.
std::string Reason(const char* text) {
  std::string reason = text ? text : "";
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
  for (char& c : reason) {
    if (c == '\n') c = ' ';
  }
  return reason;
}

// The statement with `?` written as PostgreSQL's numbered parameters. The
// book's statements are its own constants, with no `?` inside a literal.
std::string Numbered(std::string_view sql) {
  std::string text;
  text.reserve(sql.size() + 16);
  int next = 1;
  for (char c : sql) {
    if (c == '?') {
      text += '$';
      text += std::to_string(next++);
    } else {
      text += c;
    }
  }
  return text;
}

class TPostgresDatabase final : public IDatabase {
 public:
  TPostgresDatabase(std::string name, PGconn* conn) : name_(std::move(name)), conn_(conn) {}
  ~TPostgresDatabase() override { PQfinish(conn_); }

  TEngine Engine() const override { return TEngine::Postgres; }
  std::string Name() const override { return name_; }

  // A reading transaction sees one snapshot through all its statements (an
  // order's positions and panes as of one moment).
  void Begin(bool write) override {
    Query(write ? "BEGIN" : "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", {});
  }
  void Commit() override { Query("COMMIT", {}); }
  void Rollback() noexcept override {
    if (PQtransactionStatus(conn_) == PQTRANS_IDLE) return;
    PGresult* result = PQexec(conn_, "ROLLBACK");
    PQclear(result);
  }

  std::vector<TDbRow> Query(std::string_view sql, std::span<const TDbValue> params) override {
    const std::string text = Numbered(sql);
    std::vector<std::string> digits(params.size());
    std::vector<const char*> values(params.size(), nullptr);
    std::vector<int> lengths(params.size(), 0);
    for (std::size_t i = 0; i < params.size(); ++i) {
      if (const auto* n = std::get_if<std::int64_t>(&params[i])) {
        digits[i] = std::to_string(*n);
        values[i] = digits[i].c_str();
        lengths[i] = static_cast<int>(digits[i].size());
      } else if (const auto* s = std::get_if<std::string>(&params[i])) {
        values[i] = s->c_str();
        lengths[i] = static_cast<int>(s->size());
      }
    }
    const TResult result(PQexecParams(conn_, text.c_str(), static_cast<int>(params.size()), nullptr,
                                      values.data(), lengths.data(), nullptr, 0),
                         PQclear);
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      const char* state = PQresultErrorField(result.get(), PG_DIAG_SQLSTATE);
      const std::string code = state ? state : "";
      // 40001 serialisation, 40P01 deadlock, 55P03 lock not available.
      const EDatabase::TKind kind = code == "40001" || code == "40P01" || code == "55P03"
                                        ? EDatabase::TKind::Busy
                                        : EDatabase::TKind::Failed;
      const char* message = PQresultErrorMessage(result.get());
      throw EDatabase(kind,
                      name_ + ": " + Reason(message && *message ? message : PQerrorMessage(conn_)));
    }
    std::vector<TDbRow> rows;
    const int count = PQntuples(result.get());
    const int columns = PQnfields(result.get());
    rows.reserve(static_cast<std::size_t>(count));
    for (int r = 0; r < count; ++r) {
      TDbRow& row = rows.emplace_back(static_cast<std::size_t>(columns));
      for (int c = 0; c < columns; ++c) {
        if (PQgetisnull(result.get(), r, c)) continue;
        row[static_cast<std::size_t>(c)] =
            std::string(PQgetvalue(result.get(), r, c),
                        static_cast<std::size_t>(PQgetlength(result.get(), r, c)));
      }
    }
    const char* tuples = PQcmdTuples(result.get());
    changes_ = tuples && *tuples ? std::stoll(tuples) : 0;
    return rows;
  }

  std::int64_t Changes() const override { return changes_; }

 private:
  std::string name_;
  PGconn* conn_;
  std::int64_t changes_ = 0;
};

// The URL as messages name it: libpq's own reading of it, without a password
// (one that is there refuses the URL before this).
std::string DisplayName(const PQconninfoOption* options) {
  std::string user, host, port, dbname;
  for (const PQconninfoOption* o = options; o->keyword; ++o) {
    const std::string key = o->keyword;
    const std::string value = o->val ? o->val : "";
    if (key == "user") user = value;
    if (key == "host") host = value;
    if (key == "port") port = value;
    if (key == "dbname") dbname = value;
  }
  std::string name = "postgresql://";
  if (!user.empty()) name += user + "@";
  // A socket folder is no host name a URL can show as it is.
  name += host.find('/') != std::string::npos ? "localhost" : host;
  if (!port.empty()) name += ":" + port;
  name += "/" + dbname;
  return name;
}

}  // namespace

bool IsPostgresUrl(std::string_view book) {
  return book.starts_with("postgresql://") || book.starts_with("postgres://");
}

std::unique_ptr<IDatabase> OpenPostgresDatabase(const std::string& url, int connectTimeoutS) {
  char* parseError = nullptr;
  const std::unique_ptr<PQconninfoOption, void (*)(PQconninfoOption*)> options(
      PQconninfoParse(url.c_str(), &parseError), PQconninfoFree);
  if (!options) {
    const std::string reason = Reason(parseError);
    PQfreemem(parseError);
    // libpq's reason quotes no password: it names the part it cannot read.
    throw EDatabase(EDatabase::TKind::CannotOpen, "not a PostgreSQL URL: " + reason);
  }
  for (const PQconninfoOption* o = options.get(); o->keyword; ++o) {
    if (std::string_view(o->keyword) == "password" && o->val && *o->val) {
      throw EDatabase(EDatabase::TKind::CannotOpen,
                      DisplayName(options.get()) +
                          ": the URL carries a password; give it through PGPASSFILE or a "
                          "service file, never on the command line");
    }
  }
  const std::string name = DisplayName(options.get());
  const std::string timeout = std::to_string(connectTimeoutS);
  // The URL's own settings override the time-out before it.
  const char* keywords[] = {"connect_timeout", "dbname", "fallback_application_name", nullptr};
  const char* values[] = {timeout.c_str(), url.c_str(), "bentcalc", nullptr};
  PGconn* conn = PQconnectdbParams(keywords, values, 1);
  if (conn == nullptr) throw EDatabase(EDatabase::TKind::CannotOpen, name + ": out of memory");
  if (PQstatus(conn) != CONNECTION_OK) {
    const std::string reason = Reason(PQerrorMessage(conn));
    PQfinish(conn);
    throw EDatabase(EDatabase::TKind::CannotOpen, name + ": " + reason);
  }
  auto database = std::make_unique<TPostgresDatabase>(name, conn);
  // Quiet notices (a table that exists already) stay off the user's terminal.
  database->Query("SET client_min_messages = warning", {});
  return database;
}
