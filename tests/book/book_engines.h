#pragma once

// The book's tests run on both engines: a fresh SQLite file in a folder of
// its own, or a fresh schema of the private PostgreSQL cluster that the
// test command starts (tools/postgres_test_cluster.sh; its connection file
// is named by BENTCALC_TEST_POSTGRES). Without the cluster a PostgreSQL test
// fails: nothing is skipped.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "book/book_database.h"
#include "book/order_book.h"
#include "book/postgres_database.h"
#include "book/sqlite_database.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace book_test {

struct TEngineRow {
  const char* name;
  TEngine engine;
};

inline void PrintTo(const TEngineRow& row, std::ostream* os) {
  *os << row.name;
}

inline constexpr TEngineRow kEngines[] = {{"Sqlite", TEngine::Sqlite},
                                          {"Postgres", TEngine::Postgres}};

// The cluster's URL and password file, as the start script wrote them; the
// password file becomes libpq's PGPASSFILE.
struct TCluster {
  std::string url;
  std::string passfile;
};

inline TCluster Cluster() {
  const char* file = std::getenv("BENTCALC_TEST_POSTGRES");
  TCluster cluster;
  if (file == nullptr) {
    ADD_FAILURE() << "BENTCALC_TEST_POSTGRES is not set: run the tests through ctest, whose "
                     "fixture starts the PostgreSQL cluster";
    return cluster;
  }
  std::ifstream in(file);
  std::getline(in, cluster.url);
  std::getline(in, cluster.passfile);
  if (cluster.url.empty())
    ADD_FAILURE() << "no PostgreSQL test cluster is running (" << file << ")";
#ifndef _WIN32
  setenv("PGPASSFILE", cluster.passfile.c_str(), 1);
#endif
  return cluster;
}

// The URL of a schema of the cluster, its tables apart from every other test's.
inline std::string SchemaUrl(const TCluster& cluster, const std::string& schema) {
  return cluster.url + "&options=-csearch_path%3D" + schema;
}

// One book's place: a new file, or a new schema; Open() connects once more
// (another user's connection).
class TBookPlace {
 public:
  explicit TBookPlace(TEngine engine) : engine_(engine) {
    static std::atomic<int> counter{0};
    const std::string unique = std::to_string(::getpid()) + "_" + std::to_string(counter++);
    if (engine == TEngine::Sqlite) {
      dir_ = std::filesystem::temp_directory_path() / ("bentcalc_book_" + unique);
      std::filesystem::remove_all(dir_);
      std::filesystem::create_directories(dir_);
      location_ = (dir_ / "book.sqlite").string();
    } else {
      const TCluster cluster = Cluster();
      schema_ = "book_test_" + unique;
      admin_ = OpenPostgresDatabase(cluster.url);
      admin_->Query("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE");
      admin_->Query("CREATE SCHEMA " + schema_);
      location_ = SchemaUrl(cluster, schema_);
    }
  }
  ~TBookPlace() {
    if (engine_ == TEngine::Sqlite) {
      std::error_code ignored;
      std::filesystem::remove_all(dir_, ignored);
    } else if (admin_) {
      try {
        admin_->Query("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE");
      } catch (const EDatabase&) {
      }
    }
  }
  TEngine Engine() const { return engine_; }
  // The file or the URL, as --book takes it.
  const std::string& Location() const { return location_; }
  const std::filesystem::path& Dir() const { return dir_; }
  std::unique_ptr<IDatabase> Open() const {
    return engine_ == TEngine::Sqlite ? OpenSqliteDatabase(location_)
                                      : OpenPostgresDatabase(location_);
  }

 private:
  TEngine engine_;
  std::filesystem::path dir_;
  std::string schema_;
  std::string location_;
  std::unique_ptr<IDatabase> admin_;
};

// A clock the test sets.
class TFixedClock final : public IClock {
 public:
  std::string Now() const override { return now; }
  std::string now = "2026-12-17T08:00:00Z";
};

}  // namespace book_test
