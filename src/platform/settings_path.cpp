#include "platform/settings_path.h"

#include <filesystem>

namespace tavro {

std::string SettingsPathFor(std::string_view executablePath) {
  // Windows separates folders with '\\' (and takes '/'): a dot in a folder's name is no extension.
  const auto slash = executablePath.find_last_of("/\\");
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

std::string CanonicalSettingsPath(std::string_view path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path p = fs::absolute(fs::path(path), ec);
  if (ec) return std::string(path);
  p = p.lexically_normal();
  // The same bound the kernel puts on a chain of links; a loop ends here instead of hanging.
  constexpr int kMaxLinks = 40;
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    // The folder first, so a relative link target is taken from the folder the link really is in.
    const fs::path folder = fs::weakly_canonical(p.parent_path(), ec);
    if (ec) break;
    p = folder / p.filename();
    if (!fs::is_symlink(p, ec)) break;
    const fs::path target = fs::read_symlink(p, ec);
    if (ec) break;
    p = (target.is_absolute() ? target : folder / target).lexically_normal();
  }
  return p.lexically_normal().string();
}

std::string AbsoluteSettingsPath(std::string_view path) {
  std::error_code ec;
  auto absolute = std::filesystem::absolute(std::filesystem::path(path), ec);
  if (ec) return std::string(path);
  return absolute.lexically_normal().string();
}

}  // namespace tavro
