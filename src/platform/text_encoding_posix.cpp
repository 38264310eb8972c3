#include <iconv.h>

#include <cerrno>

#include "platform/text_encoding.h"

namespace tavro {
namespace {

// glibc's CP932 is Microsoft's table, the one Windows itself converts with.
bool Convert(const char* to, const char* from, std::string_view text, std::string& out) {
  out.clear();
  if (text.empty()) return true;
  iconv_t cd = ::iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string result(text.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char* outPtr = result.data();
  std::size_t outLeft = result.size();
  // Without //TRANSLIT or //IGNORE, iconv stops at the first byte or character it cannot take.
  const std::size_t done = ::iconv(cd, &in, &inLeft, &outPtr, &outLeft);
  const bool ok = done != static_cast<std::size_t>(-1) && inLeft == 0 &&
                  ::iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
  ::iconv_close(cd);
  if (!ok) return false;
  result.resize(result.size() - outLeft);
  out = std::move(result);
  return true;
}

}  // namespace

bool Cp932ToUtf8(std::string_view text, std::string& out) { return Convert("UTF-8", "CP932", text, out); }

bool Utf8ToCp932(std::string_view text, std::string& out) {
  return IsValidUtf8(text) && Convert("CP932", "UTF-8", text, out);
}

}  // namespace tavro
