#pragma once

// Google Benchmark's console report, and after it each ratio asked for: a
// benchmark's time per iteration over its floor's, from the same run.
//   TRatioReporter reporter({{"Fit", "Floor"}, {"Sheet", "Floor"}});
//   benchmark::RunSpecifiedBenchmarks(&reporter);
//   reporter.PrintRatios();

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  // Pairs of (benchmark, floor) by their names as reported.
  explicit TRatioReporter(std::vector<std::pair<std::string, std::string>> ratios)
      : ratios_(std::move(ratios)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        times_[run.benchmark_name()] = run.GetAdjustedCPUTime();
        units_[run.benchmark_name()] = benchmark::GetTimeUnitString(run.time_unit);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // One line a ratio whose two sides both ran (a filter may leave one out).
  void PrintRatios() const {
    for (const auto& [work, floor] : ratios_) {
      const auto w = times_.find(work), f = times_.find(floor);
      if (w == times_.end() || f == times_.end()) continue;
      std::printf("%s / %s: %.2fx (%.3f %s against %.3f %s)\n", work.c_str(), floor.c_str(),
                  w->second / f->second, w->second, units_.at(work).c_str(), f->second,
                  units_.at(floor).c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::string>> ratios_;
  std::map<std::string, double> times_;
  std::map<std::string, std::string> units_;
};
