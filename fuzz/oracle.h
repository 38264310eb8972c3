#pragma once
// What every harness checks beyond "no crash": a broken promise stops the run like a crash does,
// with the input saved by libFuzzer and a line saying which promise.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace tavro::fuzz {

[[noreturn]] inline void Broken(const char* what, const std::string& detail) {
  std::fprintf(stderr, "ORACLE: %s: %s\n", what, detail.c_str());
  std::abort();
}

#define TAVRO_FUZZ_CHECK(condition, detail) \
  do {                                      \
    if (!(condition)) ::tavro::fuzz::Broken(#condition, (detail)); \
  } while (0)

// The highest frequency anything in the bridge carries: 20 GHz.
inline constexpr double kMaxMHz = 20000.0;

// A frequency text (MHz, blanks around allowed) read as the bridge reads it; NaN when it is no
// plain decimal number at all.
inline double MHzOf(std::string_view text) {
  std::string s(text);
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return std::nan("");
  s = s.substr(first, s.find_last_not_of(' ') - first + 1);
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-')) return std::nan("");
  }
  char* end = nullptr;
  const double value = std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size() ? value : std::nan("");
}

// A frequency the bridge took in: a number, 0..20 GHz.
inline void CheckFrequencyText(std::string_view text, const char* where) {
  const double mhz = MHzOf(text);
  TAVRO_FUZZ_CHECK(std::isfinite(mhz) && mhz >= 0.0 && mhz <= kMaxMHz,
                   std::string(where) + " took the frequency \"" + std::string(text) + "\"");
}

}  // namespace tavro::fuzz
