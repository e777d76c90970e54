// A cutting list of random panes through bentcalc-cli's reader, calculation
// and writer, against a plain C loop over the same rows: strtold, the same
// closed forms with sinl and cosl, printf's formatting. The figure to watch is
// the ratio of the two per row; a list with the pane sheet's columns beside,
// against its own plain loop.
//   build/bench/cutting_list_benchmark [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <ostream>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>

#include "calc/fpu.h"
#include "cli/cutting_list.h"

namespace {

constexpr int kRows = 100000;

// mark,arc,radius,thickness: radii 300 to 5000 mm, angles 3° to 170°.
std::string RandomList(bool sheetColumns) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> radius(300, 5000), angle(0.05, 3.0);
  const int thickness[] = {6, 8, 10, 12, 19};
  std::string text = sheetColumns ? "mark,arc,radius,thickness,glass,legs,pane_height,count\n"
                                  : "mark,arc,radius,thickness\n";
  char line[160];
  for (int i = 0; i < kRows; ++i) {
    const double r = radius(random), a = angle(random) * r;
    const int t = thickness[random() % 5];
    if (sheetColumns) {
      std::snprintf(line, sizeof line, "P%d,%.3f,%.3f,%d,6+1.52+6,50,1200,4\n", i, a, r, t);
    } else {
      std::snprintf(line, sizeof line, "P%d,%.3f,%.3f,%d\n", i, a, r, t);
    }
    text += line;
  }
  return text;
}

// Both sides read the list where it lies and write into a string reserved
// once, as a file's buffers would: neither pays for copying the whole list.
class TViewBuffer : public std::streambuf {
 public:
  explicit TViewBuffer(const std::string& text) {
    char* begin = const_cast<char*>(text.data());
    setg(begin, begin, begin + text.size());
  }
};

class TStringBuffer : public std::streambuf {
 public:
  explicit TStringBuffer(std::string& text) : text_(text) {}

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    text_.append(s, static_cast<std::size_t>(n));
    return n;
  }
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) text_ += static_cast<char>(c);
    return c;
  }

 private:
  std::string& text_;
};

void CuttingList(benchmark::State& state, bool sheetColumns) {
  const std::string list = RandomList(sheetColumns);
  std::string written;
  written.reserve(list.size() * 3);
  ResetFpu();
  for (auto _ : state) {
    TViewBuffer input(list);
    std::istream in(&input);
    written.clear();
    TStringBuffer output(written);
    std::ostream out(&output);
    std::ostringstream err;
    benchmark::DoNotOptimize(RunCuttingList(in, "list.csv", out, err, false));
    benchmark::DoNotOptimize(written.data());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// The plain loop: what a C programmer would write for this one header.
void PlainLoop(benchmark::State& state) {
  const std::string list = RandomList(false);
  std::string out;
  out.reserve(list.size() * 3);
  for (auto _ : state) {
    out =
        "\xEF\xBB\xBFmark,arc,radius,thickness,chord,height,degrees,radians,cut,"
        "status,message\r\n";
    char row[256];
    const char* p = std::strchr(list.c_str(), '\n') + 1;
    while (*p != '\0') {
      const char* comma = std::strchr(p, ',');
      char* end = nullptr;
      const long double arc = std::strtold(comma + 1, &end);
      const long double r = std::strtold(end + 1, &end);
      const long double t = std::strtold(end + 1, &end);
      const long double a = arc / r;
      const long double chord = 2 * r * sinl(a / 2), h = r * (1 - cosl(a / 2));
      const int n = std::snprintf(
          row, sizeof row, "%.*s,%.3Lf,%.3Lf,%.0Lf,%.3Lf,%.3Lf,%.3Lf,%.4Lf,%.3Lf,solved,\r\n",
          static_cast<int>(comma - p), p, arc, r, t, chord, h, a * 180 / 3.14159265358979323846L, a,
          (r - t / 2) * a);
      out.append(row, static_cast<std::size_t>(n));
      p = end + 1;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// The plain loop for the list with the sheet's columns: the build-up split at
// '+', each ply's cut at its mid radius from the concave face with both legs,
// its weight from the pane height, the total from the count.
void PlainSheetLoop(benchmark::State& state) {
  const std::string list = RandomList(true);
  std::string out;
  out.reserve(list.size() * 3);
  for (auto _ : state) {
    out =
        "\xEF\xBB\xBFmark,arc,radius,thickness,glass,legs,pane_height,count,chord,height,degrees,"
        "radians,cut,ply_cuts,weight_kg,total_weight_kg,status,message\r\n";
    char row[512];
    const char* p = std::strchr(list.c_str(), '\n') + 1;
    while (*p != '\0') {
      const char* comma = std::strchr(p, ',');
      char* end = nullptr;
      const long double arc = std::strtold(comma + 1, &end);
      const long double r = std::strtold(end + 1, &end);
      const long double t = std::strtold(end + 1, &end);
      const char* glass = end + 1;
      long double plies[16];
      int count = 0;
      long double total = 0;
      do {
        plies[count] = std::strtold(end + 1, &end);
        total += plies[count++];
      } while (*end == '+' && count < 16);
      const char* glassEnd = end;
      const long double leg = std::strtold(end + 1, &end);
      const long double height = std::strtold(end + 1, &end);
      const long panes = std::strtol(end + 1, &end, 10);
      const long double a = arc / r;
      const long double chord = 2 * r * sinl(a / 2), h = r * (1 - cosl(a / 2));
      int n = std::snprintf(
          row, sizeof row,
          "%.*s,%.3Lf,%.3Lf,%.0Lf,%.*s,%.0Lf,%.0Lf,%ld,%.3Lf,%.3Lf,%.3Lf,%.4Lf,%.3Lf,",
          static_cast<int>(comma - p), p, arc, r, t, static_cast<int>(glassEnd - glass), glass, leg,
          height, panes, chord, h, a * 180 / 3.14159265358979323846L, a, (r - t / 2) * a);
      long double before = r - total, weight = 0;
      for (int k = 0; k < count; ++k) {
        const long double cut = (before + plies[k] / 2) * a + 2 * leg;
        before += plies[k];
        weight += cut * height / 1e6L * plies[k] * (k % 2 == 0 ? 2.5L : 1.07L);
        n += std::snprintf(row + n, sizeof row - static_cast<std::size_t>(n),
                           k == 0 ? "%.3Lf" : ";%.3Lf", cut);
      }
      n += std::snprintf(row + n, sizeof row - static_cast<std::size_t>(n),
                         ",%.3Lf,%.3Lf,solved,\r\n", weight, weight * panes);
      out.append(row, static_cast<std::size_t>(n));
      p = end + 1;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

}  // namespace

BENCHMARK_CAPTURE(CuttingList, QuantitiesOnly, false)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CuttingList, WithSheetColumns, true)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainSheetLoop)->Unit(benchmark::kMillisecond);
