// What the operator drops onto the rig-control page to set HAMLOG's folder: a file, a launcher
// (".desktop") or a Windows shortcut (".lnk"), whatever their bytes, or any name at all.
//
// Input: byte 0 says what is dropped (bits 0-1: 0 the file the text names, 1 a launcher holding
// the text, 2 a shortcut holding the text, 3 a file beside HAMLOG named by the text; bit 2: the
// launcher or shortcut lies in HAMLOG's folder rather than another); the rest is the text, in
// which '@' stands for the harness's private folder. That folder holds hamlog/Hamlogw.exe,
// other/ (without it) and links to both.
//
// Oracles: a drop either sets the folder box to a folder ending in its separator that holds
// Hamlogw.exe, or shows the missing-file message once and leaves the box alone; a launcher whose
// Exec names an absolute program sets the folder of that program, and one that names none sets
// nothing; on Linux a shortcut is a plain file of its folder.

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "loggers/hamlog_drop.h"
#include "oracle.h"
#include "platform/message_box.h"
#include "resources/operator_texts.h"
#include "riglink/poll_cycle.h"

namespace {

namespace fs = std::filesystem;

class CountingBoxes final : public tavro::IMessageBox {
 public:
  void Show(const std::string& text, const std::string& caption, tavro::MessageIcon) override {
    static const std::string missing = tavro::Format(tavro::OperatorText::kHamlogMissing, {tavro::kHamlogExecutable});
    TAVRO_FUZZ_CHECK(text == missing && caption == "TAVRO", "an unexpected box: " + text);
    ++shown;
  }
  int shown = 0;
};

// Made once per process in memory-backed storage where there is some, removed at its end.
struct Scratch {
  std::string root;
  Scratch() {
    const char* shm = "/dev/shm";
    const std::string base = ::access(shm, W_OK) == 0 ? shm : fs::temp_directory_path().string();
    std::string pattern = base + "/tavro-drop-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    root = pattern;
    fs::create_directories(root + "/hamlog");
    fs::create_directories(root + "/other");
    std::ofstream(root + "/hamlog/Hamlogw.exe") << "MZ";
    fs::create_symlink(root + "/hamlog/Hamlogw.exe", root + "/other/to-hamlog");
    fs::create_symlink(root + "/other", root + "/hamlog/to-other");
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

const Scratch& Folder() {
  static const Scratch scratch;
  return scratch;
}

std::string Expanded(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '@') out += Folder().root;
    else out += c;
  }
  return out;
}

bool HoldsHamlog(const std::string& folder) {
  struct stat st {};
  return ::stat((folder + std::string(tavro::kHamlogExecutable)).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

struct Drop {
  bool taken = false;
  std::string folder;
  int boxes = 0;
};

Drop DropOf(const std::string& name) {
  tavro::HamlogGroup group;
  group.folder = "unchanged";
  CountingBoxes boxes;
  Drop drop;
  drop.taken = tavro::OnDropFiles({name, Folder().root + "/other/ignored"}, group, boxes);
  drop.folder = group.folder;
  drop.boxes = boxes.shown;
  const std::string what = "dropping \"" + name + "\" gave \"" + drop.folder + "\"";
  if (drop.taken) {
    TAVRO_FUZZ_CHECK(boxes.shown == 0, what + " and a box");
    TAVRO_FUZZ_CHECK(!drop.folder.empty() && (drop.folder.back() == '/' || drop.folder.back() == '\\'), what);
    TAVRO_FUZZ_CHECK(HoldsHamlog(drop.folder), what + ", which holds no Hamlogw.exe");
  } else {
    TAVRO_FUZZ_CHECK(boxes.shown == 1 && drop.folder == "unchanged", what + " with " + std::to_string(boxes.shown) + " boxes");
  }
  return drop;
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 4096) return 0;
  const std::string raw(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string text = Expanded(raw);
  const std::string home = Folder().root + ((data[0] & 4) ? "/hamlog/" : "/other/");
  switch (data[0] & 3) {
    case 0:
      if (text.find('\0') == std::string::npos) DropOf(text);
      break;
    case 1: {
      const std::string launcher = home + "drop.desktop";
      std::ofstream(launcher, std::ios::binary | std::ios::trunc) << text;
      const Drop drop = DropOf(launcher);
      const std::optional<std::string> program = tavro::DesktopEntryProgram(text);
      if (!program) {
        TAVRO_FUZZ_CHECK(!drop.taken, "a launcher without an absolute Exec set \"" + drop.folder + "\"");
        break;
      }
      TAVRO_FUZZ_CHECK(!program->empty() && program->front() == '/', "the launcher's program \"" + *program + "\"");
      std::error_code ec;
      const fs::path real = fs::canonical(*program, ec);
      const bool expected = !ec && HoldsHamlog(FolderOf(real.string()));
      TAVRO_FUZZ_CHECK(drop.taken == expected && (!expected || drop.folder == FolderOf(real.string())),
                       "a launcher starting \"" + *program + "\" set \"" + drop.folder + "\"");
      break;
    }
    case 2: {
      const std::string shortcut = home + "drop.lnk";
      std::ofstream(shortcut, std::ios::binary | std::ios::trunc) << text;
      const Drop drop = DropOf(shortcut);
      TAVRO_FUZZ_CHECK(drop.taken == ((data[0] & 4) != 0), "a shortcut on Linux is a file of its folder");
      break;
    }
    default:
      if (text.find('\0') == std::string::npos && text.find('/') == std::string::npos && !text.empty()) {
        const Drop drop = DropOf(Folder().root + "/hamlog/" + text);
        // A name in HAMLOG's folder stands for that folder, unless the name leads elsewhere or is
        // a launcher, which stands for the program it starts (none, when it cannot be read).
        std::string lower = text;
        for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        const bool launcher = lower.size() >= 8 && lower.compare(lower.size() - 8, 8, ".desktop") == 0;
        if (text != "." && text != ".." && text.find('\\') == std::string::npos && text != "to-other" && !launcher)
          TAVRO_FUZZ_CHECK(drop.taken, "a file beside Hamlogw.exe named \"" + text + "\" was not taken");
      }
      break;
  }
  return 0;
}
