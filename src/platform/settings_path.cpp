#include "platform/settings_path.h"

#include <cstdlib>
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

bool IsInstalledProgram(std::string_view executablePath) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(executablePath).parent_path();
  if (folder.filename() != "bin") return false;
  std::error_code ec;
  return fs::is_regular_file(folder.parent_path() / "share" / "applications" / "tavro.desktop", ec);
}

std::string UserSettingsPath(const char* xdgConfigHome, const char* home) {
  std::filesystem::path base;
  if (xdgConfigHome && xdgConfigHome[0] == '/') {
    base = xdgConfigHome;
  } else if (home && home[0] == '/') {
    base = std::filesystem::path(home) / ".config";
  } else {
    return {};
  }
  return (base / "tavro" / "tavro.ini").lexically_normal().string();
}

std::string DefaultSettingsPath(std::string_view executablePath, const EnvironmentLookup& getEnv) {
  const std::string beside = SettingsPathFor(executablePath);
  std::error_code ec;
  if (std::filesystem::exists(beside, ec) || !IsInstalledProgram(executablePath)) return beside;
  const std::string user = UserSettingsPath(getEnv("XDG_CONFIG_HOME"), getEnv("HOME"));
  return user.empty() ? beside : user;
}

std::string DefaultSettingsPath(std::string_view executablePath) {
  return DefaultSettingsPath(executablePath, [](const char* name) -> const char* { return std::getenv(name); });
}

std::string WindowsSettingsPath(std::string_view executablePath, const std::function<bool(const std::string&)>& exists,
                                std::string_view appData) {
  const std::string beside = SettingsPathFor(executablePath);
  const auto slash = executablePath.find_last_of("/\\");
  const std::string folder(slash == std::string_view::npos ? std::string_view{} : executablePath.substr(0, slash + 1));
  if (exists(beside) || !exists(folder + kWindowsUninstallerName) || appData.empty()) return beside;
  std::string user(appData);
  if (user.back() != '\\' && user.back() != '/') user += '\\';
  return user + "TAVRO\\tavro.ini";
}

bool PrepareSettingsFolder(const std::string& settingsPath) {
  namespace fs = std::filesystem;
  // The path is UTF-8 on every system; a narrow path would be read in the ANSI code page on Windows.
  const fs::path folder = fs::path(std::u8string(settingsPath.begin(), settingsPath.end())).parent_path();
  std::error_code ec;
  if (folder.empty() || fs::is_directory(folder, ec)) return true;
  if (!fs::create_directories(folder, ec)) return false;
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
  return true;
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
