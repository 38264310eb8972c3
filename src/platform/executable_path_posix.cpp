/*
 * Reads where /proc/self/exe leads; readlink cuts a long path without an error, so a full buffer
 * counts as failure.
 */
#include <unistd.h>

#include <climits>
#include <string>

#include "platform/settings_path.h"

namespace tavro {

std::string RunningExecutablePath() {
  std::string buffer(PATH_MAX, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return {};
  buffer.resize(static_cast<std::size_t>(n));
  return buffer;
}

}  // namespace tavro
