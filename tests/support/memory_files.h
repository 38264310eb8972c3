#pragma once
// A file system held in memory behind the settings file's seam: the settings file's own code
// reads, writes its temporary, replaces and lists as on disk, without a disk. Paths are taken as
// given (no links); folders exist implicitly.

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/settings_file_io.h"

namespace tavro::testing {

class MemoryFiles final : public settings_io::FileSystem {
 public:
  void Put(const std::string& path, std::string data) { files[path] = std::move(data); }
  // The file's bytes, or nullptr when there is none.
  const std::string* Get(const std::string& path) const {
    const auto it = files.find(path);
    return it == files.end() ? nullptr : &it->second;
  }

  settings_io::ReadResult ReadWhole(const std::string& path, std::size_t maxBytes) override {
    settings_io::ReadResult result;
    const auto it = files.find(path);
    if (it == files.end()) return result;
    if (it->second.size() > maxBytes) {
      result.outcome = settings_io::ReadOutcome::TooLarge;
      return result;
    }
    result.outcome = settings_io::ReadOutcome::Read;
    result.data = it->second;
    return result;
  }
  bool WriteTemporary(const std::string& target, const std::string& infix, const std::string& data,
                      std::string& tempPath, std::string& reason) override {
    if (failWrites) {
      reason = "No space left on device";
      return false;
    }
    tempPath = target + infix + Unique();
    files[tempPath] = data;
    return true;
  }
  bool ReplaceWith(const std::string& tempPath, const std::string& target, std::string& reason) override {
    const auto it = files.find(tempPath);
    if (it == files.end()) {
      reason = "No such file or directory";
      return false;
    }
    files[target] = std::move(it->second);
    files.erase(tempPath);
    return true;
  }
  void RemoveFile(const std::string& path) override { files.erase(path); }
  bool IsOwnRegularFile(const std::string& path) override { return files.count(path) != 0; }
  std::vector<std::string> ListFolder(const std::string& folder) override {
    std::vector<std::string> paths;
    for (const auto& entry : files)
      if (std::filesystem::path(entry.first).parent_path() == folder) paths.push_back(entry.first);
    return paths;
  }
  std::string CanonicalPath(const std::string& path) override { return path; }

  std::map<std::string, std::string> files;
  bool failWrites = false;

 private:
  // Six letters, as a save's own temporaries are named.
  std::string Unique() {
    std::string name(6, 'a');
    unsigned n = ++m_made;
    for (char& c : name) {
      c = static_cast<char>('a' + n % 26);
      n /= 26;
    }
    return name;
  }
  unsigned m_made = 0;
};

}  // namespace tavro::testing
