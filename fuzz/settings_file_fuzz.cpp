// The settings-file parser: whatever bytes a tavro.ini holds, hand-edited, from another program
// or damaged.
//
// Input: the file, held in memory: the settings file's own code reads, saves and replaces it
// there through its file-system seam.
//
// Oracles: a file that is loaded, written and loaded again reads the same: every section and key
// named in it, and every key written, gives the same value from the reloaded file as from the
// object that wrote it; a file that cannot be used as settings is never written.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "oracle.h"
#include "platform/profile_file.h"
#include "support/memory_files.h"

namespace {

using Name = std::pair<std::string, std::string>;  // section, key

// The section and key names a reader would take from the text: "[x]" lines and "k=" lines.
std::vector<Name> NamesIn(std::string_view text) {
  std::vector<Name> names;
  std::string section;
  std::size_t start = 0;
  while (start < text.size() && names.size() < 64) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) continue;
    line.remove_prefix(first);
    if (line.front() == '[') {
      const auto close = line.find(']');
      section = std::string(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    } else if (const auto eq = line.find('='); eq != std::string_view::npos) {
      names.emplace_back(section, std::string(line.substr(0, eq)));
    }
  }
  return names;
}

constexpr std::string_view kUnset = "\x01unset";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = "/fuzz/tavro.ini";
  const std::string original(reinterpret_cast<const char*>(data), size);
  std::vector<Name> names = NamesIn(original);
  tavro::testing::MemoryFiles files;
  files.Put(path, original);

  tavro::ProfileFile first(path, files);
  const bool usable = first.State() == tavro::ProfileFile::LoadState::Loaded ||
                      first.State() == tavro::ProfileFile::LoadState::Missing;
  // Writes as the program makes them, plus the first named key given a value of the file's own.
  std::vector<Name> written = {{"DialScan", "MODE_BTN_STR1"}, {"Rigctl", "Port"}};
  first.BeginUpdate();
  first.WriteString("DialScan", "MODE_BTN_STR1", "USB");
  first.WriteInt("Rigctl", "Port", 4532);
  if (!names.empty()) {
    const std::string value = original.substr(0, original.find_first_of("\r\n"));
    if (first.WriteString(names.front().first, names.front().second, value)) written.push_back(names.front());
  }
  const bool saved = first.EndUpdate();

  if (!usable) {
    TAVRO_FUZZ_CHECK(!saved && files.files.size() == 1 && *files.Get(path) == original,
                     "a file that is no settings was written");
    return 0;
  }
  TAVRO_FUZZ_CHECK(saved, "a save into a private folder failed: " + first.LastError());

  TAVRO_FUZZ_CHECK(files.files.size() == 1, "a save left its temporary behind");
  const tavro::ProfileFile again(path, files);
  TAVRO_FUZZ_CHECK(again.State() == tavro::ProfileFile::LoadState::Loaded, "the saved file does not load");
  names.insert(names.end(), written.begin(), written.end());
  for (const auto& [section, key] : names) {
    const std::string before = first.GetString(section, key, kUnset);
    const std::string after = again.GetString(section, key, kUnset);
    TAVRO_FUZZ_CHECK(before == after, "[" + section + "] " + key + " was \"" + before + "\", reads back \"" + after + "\"");
  }
  return 0;
}
