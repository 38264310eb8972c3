// The system's file system behind the settings file's seam: the OS functions of this build.

#include <filesystem>
#include <system_error>

#include "platform/settings_file_io.h"
#include "platform/settings_path.h"

namespace tavro::settings_io {
namespace {

// Passes the settings file's requests on to the free functions of the same names, and adds the
// folder listing and link resolution that those lack. It holds no state, so callers can share the
// one instance that SystemFileSystem hands out.
class SystemFiles final : public FileSystem {
 public:
  ReadResult ReadWhole(const std::string& path, std::size_t maxBytes) override {
    // The namespace qualifier is needed: a plain ReadWhole would find this method and recurse
    // without end.
    return settings_io::ReadWhole(path, maxBytes);
  }
  bool WriteTemporary(const std::string& target, const std::string& infix, const std::string& data,
                      std::string& tempPath, std::string& reason) override {
    return settings_io::WriteTemporary(target, infix, data, tempPath, reason);
  }
  bool ReplaceWith(const std::string& tempPath, const std::string& target, std::string& reason) override {
    return settings_io::ReplaceWith(tempPath, target, reason);
  }
  void RemoveFile(const std::string& path) override { settings_io::RemoveFile(path); }
  bool IsOwnRegularFile(const std::string& path) override { return settings_io::IsOwnRegularFile(path); }
  std::vector<std::string> ListFolder(const std::string& folder) override {
    std::vector<std::string> paths;
    std::error_code ec;
    // Errors go to ec instead of being thrown. A folder that cannot be opened gives an empty list;
    // an error midway ends the loop and keeps the paths found so far.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      paths.push_back(it->path().string());
    return paths;
  }
  std::string CanonicalPath(const std::string& path) override { return CanonicalSettingsPath(path); }
};

}  // namespace

FileSystem& SystemFileSystem() {
  // Built on the first call and kept until the program exits, so the reference stays valid for
  // callers that store it.
  static SystemFiles files;
  return files;
}

}  // namespace tavro::settings_io
