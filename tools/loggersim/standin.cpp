#include "standin.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace tavro::loggersim {
namespace {

std::mutex g_printMutex;

}  // namespace

void PrintLine(const std::string& line) {
  std::lock_guard lock(g_printMutex);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

std::string TextOf(const CopyDataView& message) {
  const auto* begin = reinterpret_cast<const char*>(message.bytes.data());
  std::size_t n = 0;
  while (n < message.bytes.size() && begin[n] != '\0') ++n;
  return std::string(begin, n);
}

void PrintUnknown(const CopyDataView& message) {
  char line[64];
  // The longest text is 45 characters (10 + 8 hex digits + 1 + 20 digits + 6), so 64 bytes hold it
  // with its end.
  std::snprintf(line, sizeof line, "message 0x%X %zu bytes", message.code, message.bytes.size());
  PrintLine(line);
}

}  // namespace tavro::loggersim
