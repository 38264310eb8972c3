/*
 * Works out HAMLOG's folder from the path of a dropped item. OnDropFiles reduces the first path to
 * what it stands for, cuts it after its last separator and looks there for the executable.
 * Symbolic links, shell links and launchers each have their own way of being resolved, and one
 * kind is followed per drop: a symbolic link to a launcher stands for the launcher file, not for
 * the program it starts.
 */
#include "loggers/hamlog_drop.h"
#include "resources/operator_texts.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "platform/shell_link.h"
#include "protocols/number_text.h"

namespace tavro {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kCaption = "TAVRO";
constexpr std::string_view kLauncherExtension = ".desktop";
constexpr std::string_view kShellLinkExtension = ".lnk";
// Windows separates folders with '\\' and takes '/' as well; a Linux name holds only '/'.
constexpr std::string_view kSeparators = "/\\";
// A launcher is a few lines; anything much larger is not one.
constexpr std::size_t kLongestLauncher = 64 * 1024;

// From the last dot of the last path component, dot included; empty when there is none.
std::string LowerExtension(std::string_view name) {
  // Cutting to the last component first keeps a dot in a folder name out: "/a.b/rig" has no
  // extension.
  const auto slash = name.find_last_of(kSeparators);
  const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
  const auto dot = last.find_last_of('.');
  if (dot == std::string_view::npos) return {};
  std::string extension(last.substr(dot));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

// The first argument of an Exec value, with the launcher format's quoting undone.
std::string FirstArgument(std::string_view value) {
  std::size_t i = 0;
  while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
  std::string word;
  // Inside quotes a space belongs to the word and a backslash yields the character after it:
  // "/opt/my log/run" %f gives /opt/my log/run. Without a closing quote the word runs to the end.
  if (i < value.size() && value[i] == '"') {
    for (++i; i < value.size() && value[i] != '"'; ++i) {
      if (value[i] == '\\' && i + 1 < value.size()) ++i;
      word += value[i];
    }
    return word;
  }
  for (; i < value.size() && value[i] != ' ' && value[i] != '\t'; ++i) word += value[i];
  return word;
}

// The string escapes of the launcher format (\s \n \t \r \\); others are left for Exec's quoting.
std::string UnescapeValue(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    const char next = value[i + 1];
    const char plain = next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : '\0';
    if (plain != '\0') {
      out += plain;
      ++i;
    } else if (next == '\\') {
      out += '\\';
      // Stepping over the second backslash keeps it from opening another escape: \\s becomes \s,
      // not a backslash and a space.
      ++i;
    } else {
      out += value[i];
    }
  }
  return out;
}

std::optional<std::string> ResolveLauncher(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return std::nullopt;
  // One byte more than the limit, so an oversized file shows itself by filling the buffer, while
  // one of exactly 65536 bytes still passes.
  std::string text(kLongestLauncher + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kLongestLauncher) return std::nullopt;
  return DesktopEntryProgram(text);
}

std::string Canonical(const fs::path& path) {
  std::error_code ec;
  const fs::path resolved = fs::canonical(path, ec);
  return ec ? std::string() : resolved.string();
}

}  // namespace

std::optional<std::string> DesktopEntryProgram(std::string_view text) {
  bool inEntry = false;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    const auto end = std::min(text.find('\n', pos), text.size());
    std::string line = TrimText(text.substr(pos, end - pos));
    pos = end + 1;
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      // Another group's header switches this off again, so the Exec of a launcher's extra action
      // is not taken.
      inEntry = line == "[Desktop Entry]";
      continue;
    }
    if (!inEntry) continue;
    const auto equals = line.find('=');
    if (equals == std::string::npos || TrimText(line.substr(0, equals)) != "Exec") continue;
    const std::string program = FirstArgument(UnescapeValue(TrimText(line.substr(equals + 1))));
    // The first Exec of the group decides: Exec=env X=1 /opt/run yields env, which is not
    // absolute, and the search ends there without a program.
    if (program.empty() || program[0] != '/') return std::nullopt;
    return program;
  }
  return std::nullopt;
}

std::string ResolveDroppedItem(const std::string& name) {
  std::error_code ec;
  // symlink_status looks at the link itself; status would follow it, and the test could not
  // succeed.
  if (fs::is_symlink(fs::symlink_status(name, ec))) return Canonical(name);
  if (LowerExtension(name) == kShellLinkExtension) {
    // When no target comes back, the shortcut's own name is returned below, so the folder it lies
    // in is searched; an unresolved launcher gives an empty string instead.
    if (const auto target = ResolveShellLink(name)) return *target;
  }
  if (LowerExtension(name) == kLauncherExtension) {
    const auto program = ResolveLauncher(name);
    return program ? Canonical(*program) : std::string();
  }
  return name;
}

bool OnDropFiles(const std::vector<std::string>& names, HamlogGroup& group, IMessageBox& messages) {
  std::string path;
  if (!names.empty()) {
    // On Linux a closing separator would also make the link test follow a linked folder instead of
    // seeing the link. The loop's size check leaves a lone "/" as it is.
    std::string name = names.front();
    // A folder is named without a closing separator, so that it stands in its parent folder.
    while (name.size() > 1 && kSeparators.find(name.back()) != std::string_view::npos) name.pop_back();
    path = ResolveDroppedItem(name);
  }
  const auto slash = path.find_last_of(kSeparators);
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);

  std::error_code ec;
  // Follows links, so a link named like the executable counts if its target exists, while a folder
  // of that name does not.
  const fs::file_status candidate = fs::status(folder + std::string(kHamlogExecutable), ec);
  if (fs::exists(candidate) && !fs::is_directory(candidate)) {
    group.folder = folder;
    return true;
  }
  messages.Show(Format(OperatorText::kHamlogMissing, {kHamlogExecutable}), std::string(kCaption), MessageIcon::Warning);
  return false;
}

}  // namespace tavro
