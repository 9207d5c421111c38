#pragma once
// The benchmarks' smoke mode, one switch for all: with VELTRIX_BENCH_SMOKE=1
// (as ctest runs them, label bench_smoke) each benchmark draws a world of
// about a hundredth of its size, never so small that a path of the full run
// is left out, and makes one run where it makes several, so that a crash, an
// error or a missing printout shows at every test run. The aims are printed
// as in a full run; their figures mean nothing at that size.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace veltrix::bench {

inline bool smokeMode() {
  static const bool on = [] {
    const char* value = std::getenv("VELTRIX_BENCH_SMOKE");
    return value && std::string_view(value) != "" && std::string_view(value) != "0";
  }();
  return on;
}

// A smoke world holds this share of a full one.
constexpr int kSmokeDivisor = 100;

// `full` in a measured run; in a smoke run its hundredth, at least `least`
// (what a path needs), at most `full`.
inline int scaled(int full, int least = 1) {
  if (!smokeMode()) return full;
  return std::min(full, std::max(least, full / kSmokeDivisor));
}

// Sizes a benchmark is run at, each scaled; sizes that come out the same run once.
inline std::vector<std::int64_t> scaledEach(std::vector<std::int64_t> sizes, int least = 1) {
  for (std::int64_t& size : sizes) size = scaled(int(size), least);
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  return sizes;
}

// How many runs a benchmark makes in one process: one in a smoke run.
inline int runs(int full) { return smokeMode() ? 1 : full; }

// Ends a registration (`->Apply(bench::briefWhenSmoke)`): in a smoke run one
// iteration, not repeated, whatever the registration asked before.
inline void briefWhenSmoke(benchmark::internal::Benchmark* benchmark) {
  if (smokeMode()) benchmark->Iterations(1)->Repetitions(1);
}

}  // namespace veltrix::bench
