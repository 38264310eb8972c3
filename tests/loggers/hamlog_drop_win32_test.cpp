// Dropping a Windows shortcut (.lnk) to HAMLOG's program, and names written with '\'.

#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shobjidl.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "loggers/hamlog_drop.h"
#include "platform/scratch_folder.h"
#include "support/fakes.h"

namespace tavro::testing {
namespace {

namespace fs = std::filesystem;

// Makes the shortcut `link` to `target` as Explorer would; false when the shell cannot.
bool MakeShortcut(const fs::path& target, const fs::path& link) {
  bool ok = false;
  const HRESULT init = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IShellLinkW* shellLink = nullptr;
  if (SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&shellLink)))) {
    IPersistFile* file = nullptr;
    if (SUCCEEDED(shellLink->SetPath(target.wstring().c_str())) &&
        SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      ok = SUCCEEDED(file->Save(link.wstring().c_str(), TRUE));
      file->Release();
    }
    shellLink->Release();
  }
  if (SUCCEEDED(init)) ::CoUninitialize();
  return ok;
}

TEST(HamlogDropWin32, AShortcutStandsForItsTargetAndBackslashesSeparateFolders) {
  ScratchFolder scratch;
  const fs::path root = fs::canonical(scratch.Path());
  fs::create_directories(root / "HAMLOG");
  fs::create_directories(root / "desk");
  std::ofstream(root / "HAMLOG" / "Hamlogw.exe") << "x";
  std::ofstream(root / "desk" / "note.txt") << "x";
  ASSERT_TRUE(MakeShortcut(root / "HAMLOG" / "Hamlogw.exe", root / "desk" / "HAMLOG.lnk"));
  ASSERT_TRUE(MakeShortcut(root / "desk" / "note.txt", root / "desk" / "note.LNK"));

  HamlogGroup group;
  RecordingMessageBox messages;
  const std::string folder = (root / "HAMLOG").string() + "\\";
  EXPECT_TRUE(OnDropFiles({(root / "desk" / "HAMLOG.lnk").string()}, group, messages));
  EXPECT_EQ(group.folder, folder);

  // A shortcut to a file elsewhere stands for that file's folder, which has no HAMLOG.
  messages.Expect(Boxes::Expected);
  group.folder = "C:\\previous\\";
  EXPECT_FALSE(OnDropFiles({(root / "desk" / "note.LNK").string()}, group, messages));
  EXPECT_EQ(group.folder, "C:\\previous\\");
  EXPECT_EQ(messages.messages.size(), 1u);

  // Backslashes only, a trailing one on a folder included.
  std::string backslashed = (root / "HAMLOG" / "Hamlogw.exe").string();
  for (char& c : backslashed) c = c == '/' ? '\\' : c;
  EXPECT_TRUE(OnDropFiles({backslashed}, group, messages));
  EXPECT_EQ(group.folder, folder);
  EXPECT_FALSE(OnDropFiles({folder}, group, messages));  // the folder stands in its parent
}

}  // namespace
}  // namespace tavro::testing
