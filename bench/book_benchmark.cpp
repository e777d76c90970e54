// The order book on both engines: an import of 1,000 positions (two panes
// each) in one transaction, the listing of an order of 10,000 panes, and
// 1,000 inspections stored one transaction each, as `check --pane` stores
// them. PostgreSQL is the local cluster named by BENTCALC_TEST_POSTGRES (the
// tests' connection file, tools/postgres_test_cluster.sh start DIR); without
// it those benchmarks say so. bench/book_reference.py times plain sqlite3 and
// psql doing the same inserts.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "book/order_book.h"
#include "book/postgres_database.h"
#include "book/sqlite_database.h"

namespace {

// A fixed time, so every stored row carries the same stamp whenever the benchmark runs.
class TBenchClock final : public IClock {
 public:
  std::string Now() const override { return "2026-12-17T08:00:00Z"; }
};

// A fresh book of the engine: a new file, or a new schema of the cluster.
struct TBenchBook {
  explicit TBenchBook(TEngine engine) {
    // The counter with the process id keeps each book's file or schema distinct across benchmarks
    // in one run and across runs at once.
    static std::atomic<int> counter{0};
    const std::string unique = std::to_string(::getpid()) + "_" + std::to_string(counter++);
    if (engine == TEngine::Sqlite) {
      file = std::filesystem::temp_directory_path() / ("bentcalc_bench_" + unique + ".sqlite");
      book = std::make_unique<TOrderBook>(OpenSqliteDatabase(file.string()), clock, "bench");
      return;
    }
    const char* info = std::getenv("BENTCALC_TEST_POSTGRES");
    // Caught in each benchmark, which then reports the run as skipped with this message.
    if (info == nullptr) throw std::runtime_error("BENTCALC_TEST_POSTGRES is not set");
    std::ifstream in(info);
    std::string url, passfile;
    // The connection file's first line is the connection URL, its second the password file's path,
    // handed to libpq through PGPASSFILE before any connection opens.
    std::getline(in, url);
    std::getline(in, passfile);
    setenv("PGPASSFILE", passfile.c_str(), 1);
    // A second connection without the search path, kept to create the schema now and drop it in
    // the destructor.
    admin = OpenPostgresDatabase(url);
    schema = "bench_" + unique;
    admin->Query("CREATE SCHEMA " + schema);
    // The book's own connection sets search_path to the new schema through libpq's options
    // parameter (%3D being an encoded '='), so its tables are made there.
    book = std::make_unique<TOrderBook>(
        OpenPostgresDatabase(url + "&options=-csearch_path%3D" + schema), clock, "bench");
  }
  ~TBenchBook() {
    // The book is closed first, so its connection lets go of the schema or the SQLite files before
    // they are dropped or removed.
    book.reset();
    if (admin) admin->Query("DROP SCHEMA " + schema + " CASCADE");
    if (!file.empty()) {
      // SQLite's write-ahead log and shared-memory files go with the database; remove on a file
      // that is not there only returns false.
      for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::remove(file.string() + suffix);
      }
    }
  }
  TBenchClock clock;
  std::filesystem::path file;
  std::unique_ptr<IDatabase> admin;
  std::string schema;
  std::unique_ptr<TOrderBook> book;
};

// Rows are marked W1 to Wn with arcs cycling through 800 to 1199 every 400 rows; row i = 401 is
// W402 with arc 801.
std::vector<TPositionInput> Rows(int count, std::int64_t quantity) {
  std::vector<TPositionInput> rows;
  for (int i = 0; i < count; ++i) {
    TPositionInput row;
    row.mark = "W" + std::to_string(i + 1);
    row.firstName = "arc";
    row.firstText = std::to_string(800 + i % 400);
    row.secondName = "height";
    row.secondText = "150";
    row.glass = "6+1.52+6";
    row.quantity = quantity;
    rows.push_back(row);
  }
  return rows;
}

void BM_Import1000Positions(benchmark::State& state, TEngine engine) {
  try {
    TBenchBook bench(engine);
    const std::vector<TPositionInput> rows = Rows(1000, 2);
    int order = 0;
    for (auto _ : state) {
      // Each iteration needs a new order, made outside the timed part, so only the import of the
      // 1,000 positions is measured.
      state.PauseTiming();
      const std::string number = "SO-" + std::to_string(++order);
      bench.book->AddOrder(number, "Acme", "");
      state.ResumeTiming();
      bench.book->ImportPositions(number, rows, {});
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

void BM_ShowOrderOf10000Panes(benchmark::State& state, TEngine engine) {
  try {
    TBenchBook bench(engine);
    bench.book->AddOrder("BIG", "Acme", "");
    // 1,000 positions of quantity 10 give the 10,000 panes listed on each iteration.
    bench.book->ImportPositions("BIG", Rows(1000, 10), {});
    for (auto _ : state) {
      const TOrder order = bench.book->Order("BIG");
      // Reading the last pane's code keeps the listing from being optimised away.
      benchmark::DoNotOptimize(order.positions.back().panes.back().code);
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

void BM_Store1000Inspections(benchmark::State& state, TEngine engine) {
  try {
    TBenchBook bench(engine);
    const std::string record(2000, 'r');  // about the size of one check's JSON
    int order = 0;
    for (auto _ : state) {
      state.PauseTiming();
      const std::string number = "IN-" + std::to_string(++order);
      bench.book->AddOrder(number, "Acme", "");
      bench.book->ImportPositions(number, Rows(1000, 1), {});
      // Each pane's status is set to Cut then Bent untimed, so the timed loop holds only the
      // inspections.
      for (int i = 1; i <= 1000; ++i) {
        const std::string code = PaneCode(number, i, 1);
        bench.book->SetPaneStatus(code, TPaneState::Cut, std::nullopt);
        bench.book->SetPaneStatus(code, TPaneState::Bent, std::nullopt);
      }
      state.ResumeTiming();
      for (int i = 1; i <= 1000; ++i) {
        bench.book->RecordInspection(PaneCode(number, i, 1), {"pass", "chen", record},
                                     std::nullopt);
      }
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

BENCHMARK_CAPTURE(BM_Import1000Positions, sqlite, TEngine::Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Import1000Positions, postgres, TEngine::Postgres)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShowOrderOf10000Panes, sqlite, TEngine::Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShowOrderOf10000Panes, postgres, TEngine::Postgres)
    ->Unit(benchmark::kMillisecond);
// The iteration count is fixed at three rather than chosen by the library, since each iteration
// first builds a 1,000-position order untimed.
BENCHMARK_CAPTURE(BM_Store1000Inspections, sqlite, TEngine::Sqlite)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_Store1000Inspections, postgres, TEngine::Postgres)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
