#include "protocols/number_text.h"

#include <array>
#include <charconv>
#include <climits>
#include <limits>

namespace tavro {
namespace {

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// from_chars reports a value too large or too small for a double without giving it; strtod
// gives infinity for the one and zero for the other. Which one it is follows from where the
// first significant digit stands, shifted by the exponent: the number is out of range only when
// that position lies hundreds of decimal places (or about a thousand bits) from the point, so
// its sign decides. `body` is the valid number from_chars matched, without a sign or "0x".
double OutOfRangeValue(std::string_view body, bool hex, bool negative) {
  const auto isDigit = [hex](char c) { return hex ? IsHexDigit(c) : IsDecimalDigit(c); };
  const long long bitsPerDigit = hex ? 4 : 1;  // hex exponents count bits, decimal ones digits
  std::size_t i = 0;
  long long integerDigits = 0;   // significant digits before the point
  long long leadingZeros = 0;    // zeros after the point before the first significant digit
  bool seenSignificant = false;
  for (; i < body.size() && isDigit(body[i]); ++i) {
    if (body[i] != '0') seenSignificant = true;
    if (seenSignificant) ++integerDigits;
  }
  if (i < body.size() && body[i] == '.') {
    for (++i; i < body.size() && isDigit(body[i]); ++i) {
      if (!seenSignificant && body[i] == '0') ++leadingZeros;
      if (body[i] != '0') seenSignificant = true;
    }
  }
  long long exponent = 0;
  const char mark = hex ? 'p' : 'e';
  if (i + 1 < body.size() && (body[i] == mark || body[i] == mark - 'a' + 'A')) {
    std::size_t j = i + 1;
    bool minus = false;
    if (body[j] == '+' || body[j] == '-') minus = body[j++] == '-';
    constexpr long long kCap = 1000000000;  // far beyond any double, and no overflow below
    for (; j < body.size() && IsDecimalDigit(body[j]); ++j) {
      if (exponent < kCap) exponent = exponent * 10 + (body[j] - '0');
    }
    if (minus) exponent = -exponent;
  }
  const long long position =
      (integerDigits > 0 ? integerDigits : -leadingZeros) * bitsPerDigit + exponent;
  const bool tiny = !seenSignificant || position <= 0;
  const double magnitude = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  return negative ? -magnitude : magnitude;
}

// The part of `body` that is one number: an exponent mark that no digit follows (after at most one
// sign) is not part of it, as strtod stops before such a mark and from_chars may not.
std::string_view WithValidExponent(std::string_view body, bool hex) {
  const auto isDigit = [hex](char c) { return hex ? IsHexDigit(c) : IsDecimalDigit(c); };
  // "inf" and "nan" have no exponent; from_chars reads them as strtod does.
  if (body.empty() || !(isDigit(body[0]) || body[0] == '.')) return body;
  std::size_t i = 0;
  while (i < body.size() && isDigit(body[i])) ++i;
  if (i < body.size() && body[i] == '.') {
    ++i;
    while (i < body.size() && isDigit(body[i])) ++i;
  }
  const char mark = hex ? 'p' : 'e';
  if (i >= body.size() || (body[i] != mark && body[i] != mark - 'a' + 'A')) return body.substr(0, i);
  std::size_t j = i + 1;
  if (j < body.size() && (body[j] == '+' || body[j] == '-')) ++j;
  if (j >= body.size() || !IsDecimalDigit(body[j])) return body.substr(0, i);
  while (j < body.size() && IsDecimalDigit(body[j])) ++j;
  return body.substr(0, j);
}

}  // namespace

bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

NumberStart ScanNumberStart(std::string_view text) {
  NumberStart start;
  std::size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    start.negative = text[i] == '-';
    start.sign = true;
    ++i;
  }
  start.digits = i;
  return start;
}

std::string TrimText(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsCSpace(text[begin])) ++begin;
  while (end > begin && IsCSpace(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

double ParseDecimal(std::string_view text) {
  const NumberStart start = ScanNumberStart(text);
  const bool negative = start.negative;
  std::string_view rest = text.substr(start.digits);
  // Where strtod converts nothing it gives +0.0, whatever sign came before. from_chars would
  // take a second sign; strtod stops there.
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) return 0.0;
  auto convert = [&](std::string_view body, std::chars_format format) -> double {
    body = WithValidExponent(body, format == std::chars_format::hex);
    double value = 0.0;
    const auto result = std::from_chars(body.data(), body.data() + body.size(), value, format);
    if (result.ec == std::errc::result_out_of_range) {
      return OutOfRangeValue(body, format == std::chars_format::hex, negative);
    }
    if (result.ec != std::errc{}) return 0.0;
    return negative ? -value : value;
  };
  if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
    std::string_view hex = rest.substr(2);
    // "0x" followed by no hexadecimal digit is the number 0 followed by the text "x".
    if (hex.empty() || !(IsHexDigit(hex[0]) || (hex[0] == '.' && hex.size() > 1 && IsHexDigit(hex[1]))))
      return negative ? -0.0 : 0.0;
    return convert(hex, std::chars_format::hex);
  }
  return convert(rest, std::chars_format::general);
}

long ParseLong(std::string_view text, int base) {
  const NumberStart start = ScanNumberStart(text);
  const bool negative = start.negative;
  std::size_t i = start.digits;
  // A "0x" prefix counts only when a hexadecimal digit follows it.
  if (base == 16 && i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
      DigitValue(text[i + 2]) < 16) {
    i += 2;
  }
  // Accumulate negatively so that LONG_MIN itself needs no special case.
  long value = 0;
  bool overflow = false;
  for (; i < text.size(); ++i) {
    const int digit = DigitValue(text[i]);
    if (digit >= base) break;
    if (overflow) continue;
    if (value < (LONG_MIN + digit) / base) {
      overflow = true;
      continue;
    }
    value = value * base - digit;
  }
  if (overflow) return negative ? LONG_MIN : LONG_MAX;
  if (negative) return value;
  return value == LONG_MIN ? LONG_MAX : -value;
}

std::string FormatFixed(double value, int precision) {
  // Enough for the widest double in fixed notation with the precisions used here.
  std::array<char, 400> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::fixed, precision);
  if (result.ec != std::errc{}) return {};
  return std::string(buffer.data(), result.ptr);
}

std::vector<std::uint8_t> HexPairsToBytes(std::string_view hexText) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(hexText.size() / 2);
  for (std::size_t i = 0; i + 1 < hexText.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(ParseLong(hexText.substr(i, 2), 16)));
  }
  return bytes;
}

}  // namespace tavro
