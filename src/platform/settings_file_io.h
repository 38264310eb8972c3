#pragma once
// The operating system's side of the settings file: reading it whole, writing a flushed temporary
// beside it, putting that temporary in its place in one step, and recognising the temporaries a
// killed save left behind. One file per OS; the profile rules stay in profile_file.cpp.

#include <cstddef>
#include <string>
#include <vector>

namespace tavro::settings_io {

// The line end a new settings file gets: what the system's own editors write.
extern const char* const kNativeNewline;

enum class ReadOutcome {
  Read,        // `data` holds the file
  Missing,     // no such file
  Unreadable,  // exists, but is no regular file or cannot be read; `reason` says why
  TooLarge,    // larger than the limit given
};

struct ReadResult {
  ReadOutcome outcome = ReadOutcome::Missing;
  std::string data;
  std::string reason;
};

ReadResult ReadWhole(const std::string& path, std::size_t maxBytes);

// Creates a new file named `target` + infix + six letters or digits, writes `data` into it with
// the permissions `target` has (if it exists) and flushes it to the disk. On success `tempPath`
// names it; on failure nothing is left behind and `reason` says which step failed and why.
bool WriteTemporary(const std::string& target, const std::string& infix, const std::string& data,
                    std::string& tempPath, std::string& reason);

// Puts the temporary in the place of `target` in one step that a crash cannot tear, and makes
// that durable. The temporary is removed when this fails.
bool ReplaceWith(const std::string& tempPath, const std::string& target, std::string& reason);

void RemoveFile(const std::string& path);

// True for a regular file of this user (never a link or a folder): only such a leftover is ours
// to remove.
bool IsOwnRegularFile(const std::string& path);

// Whether anything (a file or a folder) stands at `path`.
bool Exists(const std::string& path);

// The user's roaming application-data folder on Windows (%APPDATA%), in UTF-8; empty where the
// system has none.
std::string UserAppDataFolder();

// Everything the settings file asks of the file system, as one seam: the system's own (the
// functions above, a folder listing and the resolution of links), or a file held in memory where
// the parser is driven many thousand times a second.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual ReadResult ReadWhole(const std::string& path, std::size_t maxBytes) = 0;
  virtual bool WriteTemporary(const std::string& target, const std::string& infix, const std::string& data,
                              std::string& tempPath, std::string& reason) = 0;
  virtual bool ReplaceWith(const std::string& tempPath, const std::string& target, std::string& reason) = 0;
  virtual void RemoveFile(const std::string& path) = 0;
  virtual bool IsOwnRegularFile(const std::string& path) = 0;
  // The full paths of the entries of `folder`; empty when it cannot be listed.
  virtual std::vector<std::string> ListFolder(const std::string& folder) = 0;
  // The file a save must replace: `path` made absolute with its links followed.
  virtual std::string CanonicalPath(const std::string& path) = 0;
};

FileSystem& SystemFileSystem();

}  // namespace tavro::settings_io
