// The plain and the fast angle scan on the same pairs: two that run to the
// bound (the worst case) and two that find their angle.
#include <benchmark/benchmark.h>

#include <string>

#include "calc/angle_scan_detail.h"
#include "calc/fpu.h"

namespace {

struct TBenchCase {
  const char* name;
  TScanKind kind;
  double hc;
  double x;
};

constexpr TBenchCase kCases[] = {
    {"chord_to_bound", TScanKind::Chord, 1000, 1100},
    {"height_to_bound", TScanKind::Height, 1000, 400},
    {"chord_900", TScanKind::Chord, 1000, 900},
    {"height_200", TScanKind::Height, 1000, 200},
};

template <TScanOutcome (*Scan)(TScanKind, double, double)>
void RunScan(benchmark::State& state, const TBenchCase& c) {
  ResetFpu();
  TScanOutcome outcome;
  for (auto _ : state) {
    outcome = Scan(c.kind, c.hc, c.x);
    benchmark::DoNotOptimize(outcome);
  }
  state.counters["residuals"] = static_cast<double>(outcome.evaluated);
  state.counters["index"] = static_cast<double>(outcome.index);
}

const bool kRegistered = [] {
  for (const TBenchCase& c : kCases) {
    benchmark::RegisterBenchmark((std::string("BM_PlainScan/") + c.name).c_str(),
                                 [c](benchmark::State& s) { RunScan<PlainScan>(s, c); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string("BM_FastScan/") + c.name).c_str(),
                                 [c](benchmark::State& s) { RunScan<FastScan>(s, c); })
        ->Unit(benchmark::kMicrosecond);
  }
  return true;
}();

}  // namespace
