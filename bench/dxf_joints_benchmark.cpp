// The reader's joining of ends at the entity bound's worst: many lines drawn
// on one another (every end at two points), and a fan of lines from one
// point; each drawing read whole, from its bytes to its chains.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "dxf/dxf_import.h"

namespace {

std::string Line(double x0, double y0, double x1, double y1) {
  char text[160];
  std::snprintf(text, sizeof text, "0\nLINE\n8\nCURVE\n10\n%.9g\n20\n%.9g\n11\n%.9g\n21\n%.9g\n",
                x0, y0, x1, y1);
  return text;
}

std::string Drawing(std::size_t lines, bool fan) {
  std::string text = "0\nSECTION\n2\nENTITIES\n";
  text.reserve(lines * 60);
  for (std::size_t i = 0; i < lines; ++i) {
    if (fan) {
      const double angle =
          2 * 3.14159265358979323846 * static_cast<double>(i) / static_cast<double>(lines);
      text += Line(0, 0, 1000 * std::cos(angle), 1000 * std::sin(angle));
    } else {
      text += Line(0, 0, 300, 0);
    }
  }
  return text + "0\nENDSEC\n0\nEOF\n";
}

void ReadDrawing(benchmark::State& state, bool fan) {
  const std::string bytes = Drawing(static_cast<std::size_t>(state.range(0)), fan);
  std::size_t chains = 0;
  for (auto _ : state) {
    const TDxfDrawing drawing = ReadDxf(std::string_view(bytes));
    chains = drawing.chains.size();
    benchmark::DoNotOptimize(chains);
  }
  state.counters["chains"] = static_cast<double>(chains);
}

void BM_Duplicates(benchmark::State& state) {
  ReadDrawing(state, false);
}
void BM_Fan(benchmark::State& state) {
  ReadDrawing(state, true);
}

BENCHMARK(BM_Duplicates)->Arg(16'000)->Arg(200'000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Fan)->Arg(16'000)->Arg(500'000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
