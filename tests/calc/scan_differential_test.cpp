// The fast scan against the plain one on a fixed, seeded sample of pairs: the
// same outcome, index and bits of the angle, and never more residuals.
//
// The bulk of the sample runs the plain scan with the sine or cosine of every
// scanned angle looked up instead of recomputed (PlainScanWithTrig: the same
// loop, the same values); a slice of it runs the plain scan itself.
// BENTCALC_DIFF_PAIRS sets the sample size (for example 1000000) and
// BENTCALC_DIFF_FIRST the index of its first pair, so that a long run can be
// split; progress is reported on stderr for large samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "calc/angle_scan_detail.h"
#include "calc/arc_math.h"
#include "calc/fpu.h"
#include "tests/support/named_rows.h"

#ifndef BENTCALC_DIFF_DEFAULT_PAIRS
#define BENTCALC_DIFF_DEFAULT_PAIRS 10000
#endif

namespace {

constexpr std::uint64_t kSeed = 0x5eedbe17ca1cULL;

std::uint64_t SplitMix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// A deterministic stream of uniform numbers for one pair.
class TDraw {
 public:
  explicit TDraw(std::uint64_t state) : state_(state) {}
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1p-53; }  // [0, 1)
  double Between(double lo, double hi) { return lo + (hi - lo) * Unit(); }
  double Decade(double lo, double hi) { return std::pow(10.0, Between(lo, hi)); }
  std::uint64_t Next() { return state_ = SplitMix(state_); }

 private:
  std::uint64_t state_;
};

struct TCase {
  TScanKind kind;
  double hc;
  double x;
  const char* region;
};

// Regions by share of the sample. Ratios are chord / arc or height / arc;
// roots exist for chord ratios in (0, 1) (stepped over by the plain steps
// below about 0.785) and height ratios in (0, about 0.362); the near-flat
// regions sit where the trivial root at zero lies within the tolerance.
TCase SampleCase(std::int64_t i) {
  TDraw d(SplitMix(kSeed ^ static_cast<std::uint64_t>(i)));
  // Three chord pairs in ten: a chord scan costs ten times a height scan.
  const bool chord = (i % 10) < 3;
  const double pick = d.Unit();
  double ratio = 0;
  const char* region = "";
  double hc = d.Decade(-3, 7);  // arc lengths 0.001 to 10^7
  if (chord) {
    if (pick < 0.25) {
      ratio = d.Between(0, 1), region = "chord roots";
    } else if (pick < 0.35) {
      ratio = d.Between(0.3, 0.8), region = "chord stepped-over band";
    } else if (pick < 0.60) {
      ratio = 1 - d.Decade(-15, -1.3), region = "chord near-flat";
    } else if (pick < 0.64) {
      ratio = 1 + d.Decade(-15, -1.3), region = "chord near-flat beyond";
    } else if (pick < 0.70) {
      ratio = d.Between(1, 4), region = "chord beyond";
    } else if (pick < 0.74) {
      ratio = d.Decade(-20, -1), region = "chord tiny ratio";
    } else if (pick < 0.78) {
      ratio = -d.Between(0, 3), region = "chord negative";
    } else if (pick < 0.81) {
      ratio = d.Decade(0.5, 12), region = "chord huge ratio";
    } else {
      // Typed values: three decimals.
      hc = std::round(d.Between(1, 6000) * 1000) / 1000;
      const double xc = std::round(hc * d.Between(0.5, 1.05) * 1000) / 1000;
      return {TScanKind::Chord, hc, xc, "chord typed"};
    }
  } else {
    if (pick < 0.25) {
      ratio = d.Between(0, 0.362), region = "height roots";
    } else if (pick < 0.37) {
      ratio = d.Between(0.255, 0.285), region = "height stepped-over band";
    } else if (pick < 0.57) {
      ratio = d.Decade(-10, -0.9), region = "height near-flat";
    } else if (pick < 0.62) {
      ratio = d.Between(0.35, 0.375), region = "height end of roots";
    } else if (pick < 0.70) {
      ratio = d.Between(0.362, 3), region = "height beyond";
    } else if (pick < 0.75) {
      ratio = -d.Between(0, 2), region = "height negative";
    } else if (pick < 0.80) {
      ratio = d.Decade(0.5, 12), region = "height huge ratio";
    } else {
      hc = std::round(d.Between(1, 6000) * 1000) / 1000;
      const double gg = std::round(hc * d.Between(0.01, 0.4) * 1000) / 1000;
      return {TScanKind::Height, hc, gg, "height typed"};
    }
  }
  // Negative ratios come from a negative arc or a negative chord or height.
  if (ratio < 0 && (d.Next() & 1))
    return {chord ? TScanKind::Chord : TScanKind::Height, -hc, -ratio * hc, region};
  return {chord ? TScanKind::Chord : TScanKind::Height, hc, ratio * hc, region};
}

std::int64_t SampleSize() {
  if (const char* env = std::getenv("BENTCALC_DIFF_PAIRS")) {
    const long long n = std::atoll(env);
    if (n > 0) return n;
  }
  return BENTCALC_DIFF_DEFAULT_PAIRS;
}

std::int64_t FirstPair() {
  if (const char* env = std::getenv("BENTCALC_DIFF_FIRST")) {
    const long long first = std::atoll(env);
    if (first > 0) return first;
  }
  return 0;
}

// Sin or Cos of every scanned angle / 2, as the residuals compute them.
std::vector<long double> TrigTable(TScanKind kind) {
  const std::int64_t n = ScanAngleCount(kind);
  std::vector<long double> trig(static_cast<std::size_t>(n));
  auto fill = [&](std::int64_t from, std::int64_t to) {
    ResetFpu();  // a new thread starts in the system's FP state (53-bit on Windows)
    for (std::int64_t i = from; i < to; ++i) {
      const double hd = ScanAngle(kind, i);
      trig[static_cast<std::size_t>(i)] =
          kind == TScanKind::Chord ? Sin(hd / 2.0L) : Cos(hd / 2.0L);
    }
  };
  std::thread half(fill, 0, n / 2);
  fill(n / 2, n);
  half.join();
  return trig;
}

const std::vector<long double>& TrigOf(TScanKind kind) {
  static const std::vector<long double> sines = TrigTable(TScanKind::Chord);
  static const std::vector<long double> cosines = TrigTable(TScanKind::Height);
  return kind == TScanKind::Chord ? sines : cosines;
}

std::string Describe(const TCase& c, const TScanOutcome& plain, const TScanOutcome& fast) {
  char text[400];
  std::snprintf(text, sizeof text,
                "%s %s hc=%a x=%a: plain found=%d index=%lld hd=%a evaluated=%lld | fast "
                "found=%d index=%lld hd=%a evaluated=%lld",
                c.region, c.kind == TScanKind::Chord ? "chord" : "height", c.hc, c.x, plain.found,
                static_cast<long long>(plain.index), plain.hd,
                static_cast<long long>(plain.evaluated), fast.found,
                static_cast<long long>(fast.index), fast.hd,
                static_cast<long long>(fast.evaluated));
  return text;
}

bool SameResult(const TScanOutcome& plain, const TScanOutcome& fast) {
  return plain.found == fast.found && plain.index == fast.index &&
         std::bit_cast<std::uint64_t>(plain.hd) == std::bit_cast<std::uint64_t>(fast.hd) &&
         fast.evaluated <= plain.evaluated;
}

struct TRegionTally {
  std::int64_t pairs = 0, found = 0, plainResiduals = 0, fastResiduals = 0;
};

TEST(ScanDifferential, FastScanMatchesPlainScanOnTheSeededSample) {
  const std::int64_t pairs = SampleSize();
  const std::int64_t end = FirstPair() + pairs;
  const bool report = pairs >= 100000;
  TrigOf(TScanKind::Chord);

  std::atomic<std::int64_t> next{FirstPair()}, done{0};
  std::mutex mutex;
  std::vector<std::string> differences;
  std::int64_t differing = 0;
  std::map<std::string, TRegionTally> tally;
  const auto start = std::chrono::steady_clock::now();

  auto work = [&] {
    ResetFpu();
    std::map<std::string, TRegionTally> mine;
    constexpr std::int64_t kChunk = 16;
    for (;;) {
      const std::int64_t first = next.fetch_add(kChunk);
      if (first >= end) break;
      for (std::int64_t i = first; i < std::min(end, first + kChunk); ++i) {
        const TCase c = SampleCase(i);
        const TScanOutcome plain = PlainScanWithTrig(c.kind, c.hc, c.x, TrigOf(c.kind));
        const TScanOutcome fast = FastScan(c.kind, c.hc, c.x);
        TRegionTally& t = mine[c.region];
        ++t.pairs;
        t.found += plain.found;
        t.plainResiduals += plain.evaluated;
        t.fastResiduals += fast.evaluated;
        if (!SameResult(plain, fast)) {
          const std::lock_guard<std::mutex> lock(mutex);
          ++differing;
          if (differences.size() < 20) differences.push_back(Describe(c, plain, fast));
          if (report) std::fprintf(stderr, "DIFFERENCE %s\n", Describe(c, plain, fast).c_str());
        }
      }
      const std::int64_t now = done.fetch_add(kChunk) + kChunk;
      if (report && now % 10000 < kChunk) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::fprintf(stderr, "scan differential: %lld of %lld pairs, %lld differing, %.0f s\n",
                     static_cast<long long>(now), static_cast<long long>(pairs),
                     static_cast<long long>(differing), seconds);
      }
    }
    const std::lock_guard<std::mutex> lock(mutex);
    for (const auto& [region, t] : mine) {
      TRegionTally& all = tally[region];
      all.pairs += t.pairs;
      all.found += t.found;
      all.plainResiduals += t.plainResiduals;
      all.fastResiduals += t.fastResiduals;
    }
  };
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
  for (std::thread& t : pool) t.join();

  for (const auto& [region, t] : tally) {
    std::printf("  %-26s %8lld pairs, %8lld found, residuals plain %14lld fast %10lld\n",
                region.c_str(), static_cast<long long>(t.pairs), static_cast<long long>(t.found),
                static_cast<long long>(t.plainResiduals), static_cast<long long>(t.fastResiduals));
  }
  std::int64_t counted = 0;
  for (const auto& [region, t] : tally) counted += t.pairs;
  EXPECT_EQ(counted, pairs);
  EXPECT_EQ(differing, 0);
  for (const std::string& d : differences) ADD_FAILURE() << d;
}

struct TNamedPair {
  const char* name;
  TScanKind kind;
  double hc;
  double x;
};

class NamedPairs : public testing::TestWithParam<TNamedPair> {};

TEST_P(NamedPairs, FastScanMatchesPlainScan) {
  const TNamedPair& p = GetParam();
  ResetFpu();
  const TScanOutcome plain = PlainScanWithTrig(p.kind, p.hc, p.x, TrigOf(p.kind));
  const TScanOutcome fast = FastScan(p.kind, p.hc, p.x);
  EXPECT_TRUE(SameResult(plain, fast)) << Describe({p.kind, p.hc, p.x, p.name}, plain, fast);
}

constexpr TScanKind kChord = TScanKind::Chord;
constexpr TScanKind kHeight = TScanKind::Height;

INSTANTIATE_TEST_SUITE_P(ScanDifferential, NamedPairs,
                         testing::Values(
                             // Roots the plain steps alone step over, and their neighbours.
                             TNamedPair{"Chord650", kChord, 1000, 650},
                             TNamedPair{"Chord500", kChord, 1000, 500},
                             TNamedPair{"Chord675", kChord, 1000, 675},
                             TNamedPair{"Height278_79", kHeight, 1000, 278.79},
                             // Flat and nearly flat.
                             TNamedPair{"ChordEqualsArc", kChord, 1000, 1000},
                             TNamedPair{"ChordOneUlpShort", kChord, 1, 1 - 0x1p-53},
                             TNamedPair{"ChordOneUlpLong", kChord, 1, 1 + 0x1p-52},
                             TNamedPair{"ChordWithinTwoPercent", kChord, 1000, 981},
                             TNamedPair{"HeightTenthOfArc", kHeight, 1000, 100},
                             TNamedPair{"HeightTiny", kHeight, 1000, 1e-9},
                             // Where the height roots end: the residual only touches zero.
                             TNamedPair{"HeightNearTangency", kHeight, 1, 0.3622},
                             TNamedPair{"HeightPastTangency", kHeight, 1, 0.3623},
                             // A root next to the bound.
                             TNamedPair{"ChordTinyRatio", kChord, 1, 1e-12},
                             TNamedPair{"HeightAtOneOverPi", kHeight, 1, 0.3183098861837907}),
                         [](const auto& info) { return info.param.name; });

TEST(ScanDifferential, TrigTableScanIsThePlainScan) {
  // The first pairs of the sample with the plain scan itself.
  const std::int64_t pairs = BENTCALC_DIFF_DEFAULT_PAIRS >= 10000 ? 20 : 4;
  TrigOf(TScanKind::Chord);
  std::vector<TScanOutcome> plain(static_cast<std::size_t>(pairs)), table(plain.size());
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < 2; ++t) {
    pool.emplace_back([&, t] {
      ResetFpu();
      for (std::int64_t i = t; i < pairs; i += 2) {
        const TCase c = SampleCase(i);
        plain[static_cast<std::size_t>(i)] = PlainScan(c.kind, c.hc, c.x);
        table[static_cast<std::size_t>(i)] = PlainScanWithTrig(c.kind, c.hc, c.x, TrigOf(c.kind));
      }
    });
  }
  for (std::thread& t : pool) t.join();
  for (std::int64_t i = 0; i < pairs; ++i) {
    const TCase c = SampleCase(i);
    EXPECT_EQ(plain[static_cast<std::size_t>(i)], table[static_cast<std::size_t>(i)])
        << Describe(c, plain[static_cast<std::size_t>(i)], table[static_cast<std::size_t>(i)]);
  }
}

}  // namespace
