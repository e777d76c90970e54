// The inspection's circle fit of 100,000 measured points (FitCircle, then
// PlaceCircle with a design radius) against the plainest fit in double
// (bench/double_circle_fit.h), and the ratio of the two. Before timing, the
// two fits' results are compared (they agree to about 1e-9 of the radius).
//   build/bench/circle_fit_benchmark
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "bench/double_circle_fit.h"
#include "bench/ratio_reporter.h"
#include "inspect/circle_fit.h"

namespace {

constexpr int kPoints = 100000;
constexpr double kDesignRadius = 1510;

// A bent pane of radius 1500 measured over 120 degrees with a scatter of
// 0.1 mm, the points in a scanner's random order.
std::vector<TFitPoint> Measured() {
  std::mt19937_64 random(17);
  std::normal_distribution<double> scatter(0, 0.1);
  std::vector<TFitPoint> points;
  for (int i = 0; i < kPoints; ++i) {
    const double t = 0.5 + 2.1 * i / (kPoints - 1), r = 1500 + scatter(random);
    points.push_back({200 + r * std::cos(t), 300 + r * std::sin(t)});
  }
  std::shuffle(points.begin(), points.end(), random);
  return points;
}

std::vector<floor_fit::TPoint> AsFloor(const std::vector<TFitPoint>& points) {
  std::vector<floor_fit::TPoint> p;
  for (const TFitPoint& q : points) p.push_back({q.x, q.y});
  return p;
}

void CircleFit(benchmark::State& state) {
  const std::vector<TFitPoint> points = Measured();
  for (auto _ : state) {
    const TCircleFit fit = FitCircle(points);
    const TCircleFit placed = PlaceCircle(points, kDesignRadius, fit.circle);
    benchmark::DoNotOptimize(placed.residuals.data());
  }
}

void DoubleFloor(benchmark::State& state) {
  const std::vector<floor_fit::TPoint> points = AsFloor(Measured());
  for (auto _ : state) {
    const floor_fit::TFit fit = floor_fit::Fit(points);
    const floor_fit::TFit placed = floor_fit::Place(points, kDesignRadius, fit);
    benchmark::DoNotOptimize(placed.residuals.data());
  }
}

BENCHMARK(CircleFit)->Unit(benchmark::kMillisecond);
BENCHMARK(DoubleFloor)->Unit(benchmark::kMillisecond);

// The largest difference of the two fits' circles and residuals, in mm.
void CompareResults() {
  const std::vector<TFitPoint> points = Measured();
  const TCircleFit fit = FitCircle(points);
  const TCircleFit placed = PlaceCircle(points, kDesignRadius, fit.circle);
  const std::vector<floor_fit::TPoint> p = AsFloor(points);
  const floor_fit::TFit ffit = floor_fit::Fit(p);
  const floor_fit::TFit fplaced = floor_fit::Place(p, kDesignRadius, ffit);
  double circles =
      std::max({std::fabs(fit.circle.cx - ffit.cx), std::fabs(fit.circle.cy - ffit.cy),
                std::fabs(fit.circle.radius - ffit.r), std::fabs(placed.circle.cx - fplaced.cx),
                std::fabs(placed.circle.cy - fplaced.cy)});
  double residuals = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    residuals = std::max({residuals, std::fabs(fit.residuals[i] - ffit.residuals[i]),
                          std::fabs(placed.residuals[i] - fplaced.residuals[i])});
  }
  std::printf(
      "fit r %.9f, placed centre (%.9f, %.9f), span %.12f rad; the floor's differ by "
      "at most %.1e mm (circles), %.1e mm (residuals), %.1e rad (span)\n",
      fit.circle.radius, placed.circle.cx, placed.circle.cy, fit.radians, circles, residuals,
      std::fabs(fit.radians - ffit.radians));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CompareResults();
  TRatioReporter reporter(
      std::vector<std::pair<std::string, std::string>>{{"CircleFit", "DoubleFloor"}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
