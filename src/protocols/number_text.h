#pragma once
// The number conversions the rig dialects share. They follow the C library's strtod, strtol and
// printf rules exactly, but never depend on the process locale: the GUI switches the locale at
// start-up, and a decimal comma must not change a byte on the wire.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavro {

// Space, tab, line feed, vertical tab, form feed or carriage return: the C library's white space.
bool IsCSpace(char c);

// Removes space, tab, line feed, vertical tab, form feed and carriage return at both ends.
std::string TrimText(std::string_view text);

// Where the digits of a number text begin, as the C library's conversions find them: leading
// white space skipped, then at most one sign. Every reader of number texts starts here, so they
// agree on what "  -7" and "+-7" are.
struct NumberStart {
  std::size_t digits = 0;  // index of the first character after the white space and the sign
  bool negative = false;
  bool sign = false;  // a sign was there
};
NumberStart ScanNumberStart(std::string_view text);

// strtod: leading white space skipped, the longest valid prefix converted, 0 when there is none.
double ParseDecimal(std::string_view text);

// strtol with the given base, saturating at the long range like the C function.
long ParseLong(std::string_view text, int base);

// printf "%.<precision>f".
std::string FormatFixed(double value, int precision);

// Ten hexadecimal digits as sent to a YAESU binary rig: each pair converted base 16 to one byte.
std::vector<std::uint8_t> HexPairsToBytes(std::string_view hexText);

}  // namespace tavro
