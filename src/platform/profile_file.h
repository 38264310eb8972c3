#pragma once
// The settings file on disk. It keeps the Windows profile semantics that stored files rely on:
// section and key names match without regard to (ASCII) case, names and values are trimmed, one
// pair of enclosing quotes is dropped from a value read from the file, and every line the program
// does not understand (comments, blank lines, other programs' keys) survives a save unchanged.
//
// The file is read once, when the object is made. Writes go through at once, as the Windows
// functions do, unless an update is open (BeginUpdate/EndUpdate). A save writes a temporary file
// in the same folder, flushes it to disk and renames it over the old one, so a crash or a full
// disk never leaves a torn file; temporaries that a killed save left behind are removed at the
// next load or save. A file that exists but cannot be read as settings (no read
// permission, not a regular file, binary, far too large) is never written: the program runs on
// defaults and says so once.
//
// Files are UTF-8, or, as Japanese Windows tools write them, code page 932 (Shift-JIS): a file
// that is not valid UTF-8 but reads whole as code page 932 is taken as such. Its texts are held as
// UTF-8, and a save writes it back in code page 932, every line the program did not change with
// its bytes as they were.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile.h"

namespace tavro {

class IMessageBox;
namespace settings_io {
class FileSystem;
}

class ProfileFile final : public IProfile {
 public:
  enum class LoadState {
    Loaded,      // the file was read
    Missing,     // no file yet; the first save creates it
    Unreadable,  // exists but could not be read; never written
    NotText,     // holds NUL bytes or is larger than kMaxFileBytes; never written
  };

  // A settings file is a few kilobytes; anything this large is not one.
  static constexpr std::uintmax_t kMaxFileBytes = 1024 * 1024;

  // `messages` (may be null) receives one message when the file cannot be used and one when a
  // save fails for the first time.
  explicit ProfileFile(std::string path, IMessageBox* messages = nullptr);
  // The same file on another file system, which outlives the object.
  ProfileFile(std::string path, settings_io::FileSystem& files, IMessageBox* messages = nullptr);

  int GetInt(std::string_view section, std::string_view key, int defaultValue) const override;
  std::string GetString(std::string_view section, std::string_view key,
                        std::string_view defaultValue) const override;
  // Inside an update these store the value in memory and return true; the outcome of the save
  // comes from EndUpdate. A value or name holding a line break, or a name that would not read
  // back as the same key, is refused (false) and nothing changes.
  bool WriteInt(std::string_view section, std::string_view key, int value) override;
  bool WriteString(std::string_view section, std::string_view key, std::string_view value) override;
  void BeginUpdate() override;
  bool EndUpdate() override;

  enum class Encoding {
    Utf8,   // valid UTF-8 (or marked so): written values must be UTF-8 too
    Cp932,  // not UTF-8, read whole as code page 932; written back in it
    Bytes,  // neither: the bytes are taken as they are, as they always were
  };

  const std::string& Path() const { return m_path; }
  LoadState State() const { return m_state; }
  // The encoding the file was read in, and is written back in.
  Encoding FileEncoding() const { return m_encoding; }
  // Why the file could not be read or saved last, for messages; empty when all went well.
  const std::string& LastError() const { return m_lastError; }

  // Called with the temporary file's path after it has been written and flushed, just before it
  // replaces the settings file; returning false abandons the save there, as a crash would.
  using BeforeReplaceHook = std::function<bool(const std::string& tempPath)>;
  void SetBeforeReplaceHook(BeforeReplaceHook hook) { m_beforeReplace = std::move(hook); }

 private:
  struct Line {
    enum class Kind { Other, Section, Entry };
    std::string text;  // as it stands in the file (as UTF-8), without the line end
    // The line's bytes as read, while the program has not changed the line; empty when it has
    // (or made it), then it is written as `text` in the file's encoding.
    std::optional<std::string> raw;
    Kind kind = Kind::Other;
    std::string name;   // section or key name, trimmed
    std::string value;  // entry value, trimmed, quotes still on
  };

  void Load();
  // Cuts the file's bytes (without a byte order mark) into lines, decoding them as detected.
  void ParseLines(const std::string& data);
  // The lines as the file is written: unchanged lines as they were read, the others in the file's
  // encoding; `asText`: every line as the program holds it (UTF-8).
  std::string Compose(bool asText) const;
  bool Save();
  bool Store(std::string_view section, std::string_view key, std::string_view value);
  // Whether `text` can stand in the file in its encoding.
  bool Encodable(std::string_view text) const;
  // Index of the section header, or -1.
  long FindSection(std::string_view section) const;
  // Index of the key's line in the section starting at `sectionIndex`, or -1.
  long FindEntry(long sectionIndex, std::string_view key) const;
  // The file exists but cannot be read: run on defaults and never write over it.
  void MarkUnreadable(const std::string& reason);
  void Report(const std::string& text, bool& alreadyReported);

  std::string m_path;
  settings_io::FileSystem* m_files;
  IMessageBox* m_messages;
  LoadState m_state = LoadState::Missing;
  std::vector<Line> m_lines;
  std::string m_newline;  // the file's own line end, else the system's
  bool m_byteOrderMark = false;
  Encoding m_encoding = Encoding::Utf8;
  bool m_endsWithNewline = true;
  int m_updateDepth = 0;
  bool m_dirty = false;
  bool m_loadReported = false;
  bool m_saveReported = false;
  std::string m_lastError;
  BeforeReplaceHook m_beforeReplace;
};

// Parses a profile integer: optional blanks, an optional sign and decimal digits; anything after
// the digits is ignored, as the Windows function does. Returns false when there are no digits or
// the number does not fit an int.
bool ParseProfileInt(std::string_view text, int& value);

}  // namespace tavro
