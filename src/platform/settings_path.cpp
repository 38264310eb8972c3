#include "platform/settings_path.h"

#include <filesystem>

namespace tavro {

std::string SettingsPathFor(std::string_view executablePath) {
  const auto slash = executablePath.find_last_of('/');
  const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  const auto dot = executablePath.find_last_of('.');
  std::string result;
  if (dot != std::string_view::npos && dot > nameStart) {
    result = std::string(executablePath.substr(0, dot + 1)) + "ini";
  } else {
    result = std::string(executablePath) + ".ini";
  }
  // An executable that is itself called *.ini would otherwise be its own settings file.
  if (result == executablePath) result += ".ini";
  return result;
}

std::string AbsoluteSettingsPath(std::string_view path) {
  std::error_code ec;
  auto absolute = std::filesystem::absolute(std::filesystem::path(path), ec);
  if (ec) return std::string(path);
  return absolute.lexically_normal().string();
}

}  // namespace tavro
