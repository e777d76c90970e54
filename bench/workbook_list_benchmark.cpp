// The cutting list of 100,000 random panes read as a workbook against the
// same list read as CSV, and its results written as a workbook against CSV.
// The workbook is the tool's own results' workbook of the list (13 columns,
// numbers as numbers, texts inline), the CSV the same results as CSV.
//   build/bench/workbook_list_benchmark [--benchmark_filter=...]
// Memory: the program's peak (/usr/bin/time -f %M) on the files it leaves in
// the temporary folder, see docs/performance.md.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "calc/fpu.h"
#include "cli/cutting_list.h"

namespace {

constexpr int kRows = 100000;

std::string RandomList() {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> radius(300, 5000), angle(0.05, 3.0);
  const int thickness[] = {6, 8, 10, 12, 19};
  std::string text = "mark,arc,radius,thickness\n";
  char line[160];
  for (int i = 0; i < kRows; ++i) {
    const double r = radius(random), a = angle(random) * r;
    std::snprintf(line, sizeof line, "P%d,%.3f,%.3f,%d\n", i, a, r, thickness[random() % 5]);
    text += line;
  }
  return text;
}

struct TFiles {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "bentcalc-bench";
  std::string list = RandomList();
  std::string csv;  // the results as CSV
  std::filesystem::path csvFile = folder / "list.csv";
  std::filesystem::path workbook = folder / "list.xlsx";

  TFiles() {
    ResetFpu();
    std::filesystem::create_directories(folder);
    std::istringstream in(list);
    std::ostringstream out, err;
    RunCuttingList(in, "list", out, err, false);
    csv = out.str();
    std::ofstream(csvFile, std::ios::binary) << csv;
    std::istringstream again(list);
    TCsvRows rows(again, "list");
    TWorkbookOutput book(workbook.string(), "下料单");
    RunCuttingList(rows, book, err, {});
  }
};

const TFiles& Files() {
  static const TFiles files;
  return files;
}

void ReadCsv(benchmark::State& state) {
  const TFiles& files = Files();
  for (auto _ : state) {
    std::ifstream in(files.csvFile, std::ios::binary);
    TCsvRows rows(in, "list.csv");
    std::ostringstream out, err;
    TCsvOutput output(out);
    benchmark::DoNotOptimize(RunCuttingList(rows, output, err, {}));
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(ReadCsv)->Unit(benchmark::kMillisecond);

void ReadWorkbook(benchmark::State& state) {
  const TFiles& files = Files();
  for (auto _ : state) {
    std::ifstream in(files.workbook, std::ios::binary);
    TWorkbookRows rows(in, "list.xlsx", "");
    std::ostringstream out, err;
    TCsvOutput output(out);
    benchmark::DoNotOptimize(RunCuttingList(rows, output, err, {}));
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(ReadWorkbook)->Unit(benchmark::kMillisecond);

void WriteCsv(benchmark::State& state) {
  const TFiles& files = Files();
  for (auto _ : state) {
    std::istringstream in(files.list);
    TCsvRows rows(in, "list");
    TCsvFileOutput output((files.folder / "out.csv").string());
    std::ostringstream err;
    benchmark::DoNotOptimize(RunCuttingList(rows, output, err, {}));
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(WriteCsv)->Unit(benchmark::kMillisecond);

void WriteWorkbook(benchmark::State& state) {
  const TFiles& files = Files();
  for (auto _ : state) {
    std::istringstream in(files.list);
    TCsvRows rows(in, "list");
    TWorkbookOutput output((files.folder / "out.xlsx").string(), "下料单");
    std::ostringstream err;
    benchmark::DoNotOptimize(RunCuttingList(rows, output, err, {}));
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(WriteWorkbook)->Unit(benchmark::kMillisecond);

}  // namespace
