#pragma once
// Order statistics the benchmarks report beside Google Benchmark's means.

#include <algorithm>
#include <vector>

namespace tavro::bench {

// The value at fraction `p` (0..1) of the sorted samples, nearest rank; `values` must not be empty.
inline double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

}  // namespace tavro::bench
