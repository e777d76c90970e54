// The elliptical arch of span 2000 and rise 600 (sheet --ellipse 2000,600)
// fitted at 0.5, 0.1, 0.02 and 0.01 mm, each once a run: the figure to watch
// is the time of one fit, and the arcs it gives.
//   build/bench/ellipse_fit_benchmark
#include <benchmark/benchmark.h>

#include "profile/ellipse_arch.h"

namespace {

void EllipseFit(benchmark::State& state) {
  const long double tolerance = static_cast<long double>(state.range(0)) / 1000;
  std::size_t arcs = 0;
  for (auto _ : state) {
    const TEllipseArch arch = FitEllipseArch(2000, 600, tolerance);
    arcs = arch.profile.segments.size();
    benchmark::DoNotOptimize(arch.maxDeviation);
  }
  state.counters["arcs"] = static_cast<double>(arcs);
}

// The tolerance in thousandths of a millimetre.
BENCHMARK(EllipseFit)
    ->Arg(500)
    ->Arg(100)
    ->Arg(20)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
