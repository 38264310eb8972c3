#include "platform/profile_file.h"

#include <algorithm>
#include <climits>
#include <filesystem>

#include "platform/message_box.h"
#include "platform/settings_file_io.h"
#include "platform/settings_path.h"
#include "platform/text_encoding.h"

namespace tavro {
namespace {

constexpr std::string_view kBlanks = " \t\n\v\f\r";
// Windows Notepad starts a UTF-8 file with this mark.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// A save writes "<settings file>.tmp-XXXXXX", the six characters chosen when it is made.
constexpr std::string_view kTempInfix = ".tmp-";
constexpr std::size_t kTempUniqueChars = 6;
constexpr const char* kCaption = "TAVRO";

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Only ASCII letters fold: bytes of Shift-JIS or UTF-8 names are compared as they are.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

std::string_view DropEnclosingQuotes(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos ||
         text.find('\0') != std::string_view::npos;
}

bool IsTempUniqueChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A save that was killed between writing its temporary file and renaming it leaves the temporary
// behind. Only our own leftovers go: regular files of ours named exactly as a save names them.
// One copy of the program runs per settings file, so none of them is a save still under way.
void RemoveStaleTemporaries(settings_io::FileSystem& files, const std::string& target) {
  namespace fs = std::filesystem;
  const fs::path file(target);
  const std::string prefix = file.filename().string() + std::string(kTempInfix);
  const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  for (const std::string& path : files.ListFolder(folder.string())) {
    const std::string name = fs::path(path).filename().string();
    if (name.size() != prefix.size() + kTempUniqueChars || name.compare(0, prefix.size(), prefix) != 0) continue;
    if (!std::all_of(name.begin() + static_cast<long>(prefix.size()), name.end(), IsTempUniqueChar)) continue;
    if (!files.IsOwnRegularFile(path)) continue;
    files.RemoveFile(path);
  }
}

}  // namespace

bool ParseProfileInt(std::string_view text, int& value) {
  text = Trim(text);
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t digitsStart = i;
  long long magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > static_cast<long long>(INT_MAX) + 1) return false;
  }
  if (i == digitsStart) return false;
  const long long signedValue = negative ? -magnitude : magnitude;
  if (signedValue > INT_MAX || signedValue < INT_MIN) return false;
  value = static_cast<int>(signedValue);
  return true;
}

ProfileFile::ProfileFile(std::string path, IMessageBox* messages)
    : ProfileFile(std::move(path), settings_io::SystemFileSystem(), messages) {}

ProfileFile::ProfileFile(std::string path, settings_io::FileSystem& files, IMessageBox* messages)
    : m_path(std::move(path)), m_files(&files), m_messages(messages) {
  Load();
}

void ProfileFile::Load() {
  m_lines.clear();
  m_newline = settings_io::kNativeNewline;
  settings_io::ReadResult read = m_files->ReadWhole(m_path, kMaxFileBytes);
  switch (read.outcome) {
    case settings_io::ReadOutcome::Missing:
      m_state = LoadState::Missing;
      RemoveStaleTemporaries(*m_files, m_files->CanonicalPath(m_path));
      return;
    case settings_io::ReadOutcome::Unreadable:
      MarkUnreadable(read.reason);
      return;
    case settings_io::ReadOutcome::TooLarge:
      m_state = LoadState::NotText;
      break;
    case settings_io::ReadOutcome::Read:
      if (read.data.find('\0') != std::string::npos) m_state = LoadState::NotText;
      break;
  }
  std::string data = std::move(read.data);

  if (m_state == LoadState::NotText) {
    m_lastError = "not a text settings file";
    Report("Settings file " + m_path +
               " is not a settings file (binary or larger than 1 MiB). The program runs on "
               "default settings and leaves the file as it is.",
           m_loadReported);
    return;
  }

  m_state = LoadState::Loaded;
  RemoveStaleTemporaries(*m_files, m_files->CanonicalPath(m_path));
  // The mark is no part of the first line (it would hide the first section's header); a save
  // puts it back.
  if (data.compare(0, kUtf8Bom.size(), kUtf8Bom) == 0) {
    m_byteOrderMark = true;
    data.erase(0, kUtf8Bom.size());
  }
  // Files written on Windows end their lines with CR LF, others with LF; saves keep whichever
  // the file used, and a file without a line break gets the system's.
  const auto firstBreak = data.find('\n');
  if (firstBreak != std::string::npos) {
    m_newline = firstBreak > 0 && data[firstBreak - 1] == '\r' ? "\r\n" : "\n";
  }
  m_endsWithNewline = data.empty() || data.back() == '\n';

  ParseLines(data);
}

void ProfileFile::ParseLines(const std::string& data) {
  m_lines.clear();
  std::vector<std::string> raws;
  for (std::size_t pos = 0; pos < data.size();) {
    auto end = data.find('\n', pos);
    if (end == std::string::npos) end = data.size();
    std::string raw = data.substr(pos, end - pos);
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    raws.push_back(std::move(raw));
    pos = end + 1;
  }
  // Lines are cut before decoding: no code page 932 character holds a line feed byte, while its
  // second bytes do include '[', ']' and '\\', which only the decoded text tells apart.
  std::vector<std::string> texts = raws;
  m_encoding = Encoding::Utf8;
  if (!m_byteOrderMark && !IsValidUtf8(data)) {
    m_encoding = Encoding::Bytes;
    const bool allDecode = std::all_of(texts.begin(), texts.end(), [](std::string& text) {
      std::string decoded;
      if (!Cp932ToUtf8(text, decoded)) return false;
      text = std::move(decoded);
      return true;
    });
    // Neither UTF-8 nor code page 932: the bytes are kept as they are, as they always were.
    if (allDecode) m_encoding = Encoding::Cp932;
    else texts = raws;
  }

  for (std::size_t i = 0; i < texts.size(); ++i) {
    std::string text = std::move(texts[i]);

    Line line;
    const std::string_view trimmed = Trim(text);
    if (!trimmed.empty() && trimmed.front() == '[') {
      const auto close = trimmed.find(']');
      line.kind = Line::Kind::Section;
      line.name = std::string(
          Trim(trimmed.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
    } else if (!trimmed.empty() && trimmed.front() != ';') {
      const auto eq = trimmed.find('=');
      if (eq != std::string_view::npos && !Trim(trimmed.substr(0, eq)).empty()) {
        line.kind = Line::Kind::Entry;
        line.name = std::string(Trim(trimmed.substr(0, eq)));
        line.value = std::string(Trim(trimmed.substr(eq + 1)));
      }
    }
    line.text = std::move(text);
    line.raw = std::move(raws[i]);
    m_lines.push_back(std::move(line));
  }
}

bool ProfileFile::Encodable(std::string_view text) const {
  std::string encoded;
  switch (m_encoding) {
    case Encoding::Utf8:
      // Bytes that are no UTF-8 would make the file read as another encoding next time.
      return IsValidUtf8(text);
    case Encoding::Cp932:
      return Utf8ToCp932(text, encoded);
    case Encoding::Bytes:
      break;
  }
  return true;
}

std::string ProfileFile::Compose(bool asText) const {
  std::string data;
  for (std::size_t i = 0; i < m_lines.size(); ++i) {
    const Line& line = m_lines[i];
    std::string encoded;
    if (!asText && line.raw) {
      data += *line.raw;
    } else if (!asText && m_encoding == Encoding::Cp932 && Utf8ToCp932(line.text, encoded)) {
      data += encoded;
    } else {
      data += line.text;  // Store let in only what the encoding holds
    }
    if (i + 1 < m_lines.size() || m_endsWithNewline) data += m_newline;
  }
  return data;
}

long ProfileFile::FindSection(std::string_view section) const {
  const std::string_view wanted = Trim(section);
  for (std::size_t i = 0; i < m_lines.size(); ++i) {
    if (m_lines[i].kind == Line::Kind::Section && SameName(m_lines[i].name, wanted)) {
      return static_cast<long>(i);
    }
  }
  return -1;
}

long ProfileFile::FindEntry(long sectionIndex, std::string_view key) const {
  const std::string_view wanted = Trim(key);
  for (std::size_t i = static_cast<std::size_t>(sectionIndex) + 1; i < m_lines.size(); ++i) {
    if (m_lines[i].kind == Line::Kind::Section) break;
    if (m_lines[i].kind == Line::Kind::Entry && SameName(m_lines[i].name, wanted)) {
      return static_cast<long>(i);
    }
  }
  return -1;
}

std::string ProfileFile::GetString(std::string_view section, std::string_view key,
                                   std::string_view defaultValue) const {
  const long s = FindSection(section);
  if (s < 0) return std::string(defaultValue);
  const long e = FindEntry(s, key);
  if (e < 0) return std::string(defaultValue);
  return std::string(DropEnclosingQuotes(m_lines[static_cast<std::size_t>(e)].value));
}

int ProfileFile::GetInt(std::string_view section, std::string_view key, int defaultValue) const {
  const long s = FindSection(section);
  if (s < 0) return defaultValue;
  const long e = FindEntry(s, key);
  if (e < 0) return defaultValue;
  int value = 0;
  if (!ParseProfileInt(DropEnclosingQuotes(m_lines[static_cast<std::size_t>(e)].value), value)) {
    return defaultValue;
  }
  return value;
}

bool ProfileFile::WriteInt(std::string_view section, std::string_view key, int value) {
  return WriteString(section, key, std::to_string(value));
}

bool ProfileFile::WriteString(std::string_view section, std::string_view key,
                              std::string_view value) {
  if (!Store(section, key, value)) return false;
  if (m_updateDepth > 0 || !m_dirty) return true;
  return Save();
}

bool ProfileFile::Store(std::string_view section, std::string_view key, std::string_view value) {
  section = Trim(section);
  key = Trim(key);
  // A name or value that would not read back as written would corrupt the file's structure.
  if (section.empty() || key.empty() || HasLineBreak(section) || HasLineBreak(key) ||
      HasLineBreak(value) || section.find(']') != std::string_view::npos ||
      key.find('=') != std::string_view::npos || key.front() == '[' || key.front() == ';') {
    return false;
  }
  // A text the file's encoding cannot hold is refused rather than saved as something else; a
  // value the file already holds is no change.
  {
    const long s0 = FindSection(section);
    const long e0 = s0 < 0 ? -1 : FindEntry(s0, key);
    const bool unchanged = e0 >= 0 && m_lines[static_cast<std::size_t>(e0)].value == Trim(value);
    if (!unchanged && (!Encodable(section) || !Encodable(key) || !Encodable(value))) return false;
  }

  long s = FindSection(section);
  if (s < 0) {
    if (!m_lines.empty() && !Trim(m_lines.back().text).empty()) m_lines.push_back(Line{});
    Line header;
    header.kind = Line::Kind::Section;
    header.name = std::string(section);
    header.text = "[" + header.name + "]";
    m_lines.push_back(std::move(header));
    s = static_cast<long>(m_lines.size()) - 1;
  }

  const std::string stored(Trim(value));
  const long e = FindEntry(s, key);
  if (e >= 0) {
    // Only the first of a key's lines is ever read; later copies would outlive every write and
    // come back should the first be removed by hand, so a write leaves the key one line.
    for (std::size_t i = static_cast<std::size_t>(e) + 1;
         i < m_lines.size() && m_lines[i].kind != Line::Kind::Section;) {
      if (m_lines[i].kind == Line::Kind::Entry && SameName(m_lines[i].name, key)) {
        m_lines.erase(m_lines.begin() + static_cast<long>(i));
        m_dirty = true;
      } else {
        ++i;
      }
    }
    Line& line = m_lines[static_cast<std::size_t>(e)];
    if (line.value == stored) return true;  // unchanged: the line keeps its own spelling
    line.value = stored;
    line.text = line.name + "=" + stored;  // keeps the key's spelling from the file
    line.raw.reset();
  } else {
    // New keys go after the section's last non-blank line, so the blank line that separates it
    // from the next section stays where it was.
    std::size_t insertAt = static_cast<std::size_t>(s) + 1;
    for (std::size_t i = insertAt; i < m_lines.size() && m_lines[i].kind != Line::Kind::Section; ++i) {
      if (!Trim(m_lines[i].text).empty()) insertAt = i + 1;
    }
    Line entry;
    entry.kind = Line::Kind::Entry;
    entry.name = std::string(key);
    entry.value = stored;
    entry.text = entry.name + "=" + stored;
    m_lines.insert(m_lines.begin() + static_cast<long>(insertAt), std::move(entry));
  }
  m_dirty = true;
  return true;
}

void ProfileFile::BeginUpdate() { ++m_updateDepth; }

bool ProfileFile::EndUpdate() {
  if (m_updateDepth == 0) return true;
  if (--m_updateDepth > 0) return true;
  return m_dirty ? Save() : true;
}

bool ProfileFile::Save() {
  if (m_state == LoadState::Unreadable || m_state == LoadState::NotText) {
    // The values live on in memory for this run; the file the user has is left alone.
    return false;
  }

  std::string body = Compose(false);
  // Code page 932 bytes that happen to read as UTF-8 (the lines that did not were rewritten)
  // would be read as UTF-8 next time, every Japanese text turned into another: the file is
  // written in UTF-8 then, so it reads back as the program holds it.
  bool becomesUtf8 = false;
  if (m_encoding == Encoding::Cp932 && IsValidUtf8(body) &&
      std::any_of(body.begin(), body.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
    body = Compose(true);
    becomesUtf8 = true;
  }
  const std::string data = (m_byteOrderMark ? std::string(kUtf8Bom) : std::string()) + body;

  // Replace the file a symbolic link points to, not the link, and create it when the link
  // dangles.
  const std::string target = m_files->CanonicalPath(m_path);
  RemoveStaleTemporaries(*m_files, target);

  auto fail = [&](const std::string& reason) {
    m_lastError = reason;
    Report("Settings could not be saved to " + m_path + " (" + m_lastError +
               "). The file was left as it was.",
           m_saveReported);
    return false;
  };

  std::string tempPath;
  std::string reason;
  if (!m_files->WriteTemporary(target, std::string(kTempInfix), data, tempPath, reason)) return fail(reason);
  if (m_beforeReplace && !m_beforeReplace(tempPath)) {
    m_lastError = "save abandoned before the file was replaced";
    return false;
  }
  if (!m_files->ReplaceWith(tempPath, target, reason)) return fail(reason);

  m_state = LoadState::Loaded;
  m_dirty = false;
  m_lastError.clear();
  if (becomesUtf8) {
    m_encoding = Encoding::Utf8;
    for (Line& line : m_lines) line.raw = line.text;
  } else if (m_encoding == Encoding::Bytes) {
    // Rewritten lines may have taken the bytes that kept the file from reading as UTF-8 or code
    // page 932: what is held now is what the next reading of the file will give.
    ParseLines(body);
  }
  return true;
}

void ProfileFile::MarkUnreadable(const std::string& reason) {
  m_state = LoadState::Unreadable;
  m_lastError = reason;
  Report("Settings file " + m_path + " cannot be read (" + m_lastError +
             "). The program runs on default settings and leaves the file as it is.",
         m_loadReported);
}

void ProfileFile::Report(const std::string& text, bool& alreadyReported) {
  if (alreadyReported) return;
  alreadyReported = true;
  if (m_messages) m_messages->Show(text, kCaption, MessageIcon::Warning);
}

}  // namespace tavro
