#include "platform/settings_path.h"

#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "platform/scratch_folder.h"

namespace tavro {
namespace {

TEST(SettingsPathFor, ReplacesTheFileNamesLastExtensionWithIni) {
  struct Case { const char* executable; const char* expected; };
  const Case cases[] = {
      {"/opt/radio/prog.exe", "/opt/radio/prog.ini"},
      {"/opt/radio/x.y.exe", "/opt/radio/x.y.ini"},    // only the last dot counts
      {"/usr/local/bin/tavro", "/usr/local/bin/tavro.ini"},  // no extension: append one
      {"/home/op/v1.03/tavro", "/home/op/v1.03/tavro.ini"},  // dots in folders are not taken
      {"/home/op/.hidden", "/home/op/.hidden.ini"},          // a leading dot is no extension
      {"/home/op/prog.", "/home/op/prog.ini"},
      {"/etc/prog.ini", "/etc/prog.ini.ini"},                // never the executable itself
      {"tavro", "tavro.ini"},
      {"/ラジオ/tavro.bin", "/ラジオ/tavro.ini"},             // multibyte names pass through
      // Windows paths, whichever system reads them: '\\' ends a folder's name as '/' does.
      {"C:\\Ham.Tools\\TAVRO", "C:\\Ham.Tools\\TAVRO.ini"},
      {"C:\\Ham.Tools\\tavro.exe", "C:\\Ham.Tools\\tavro.ini"},
      {"D:\\v1.03\\x.y.exe", "D:\\v1.03\\x.y.ini"},
      {"C:\\radio/tavro.exe", "C:\\radio/tavro.ini"},
  };
  for (const Case& c : cases) EXPECT_EQ(SettingsPathFor(c.executable), c.expected) << c.executable;
}

TEST(RunningExecutablePath, NamesThisTestProgram) {
  const std::string path = RunningExecutablePath();
  ASSERT_FALSE(path.empty());
#ifdef _WIN32
  EXPECT_EQ(path.substr(1, 2), ":\\");  // a drive letter, not a relative name
  const std::string name = std::filesystem::path(path).filename().string();
  EXPECT_EQ(name, "unit_platform.exe");
  EXPECT_TRUE(std::filesystem::is_regular_file(path));
#else
  EXPECT_EQ(path.front(), '/');
  EXPECT_TRUE(std::filesystem::equivalent(path, "/proc/self/exe"));
#endif
}

TEST(AbsoluteSettingsPath, MakesRelativeNamesAbsoluteAndNormal) {
  const std::filesystem::path cwd = std::filesystem::current_path();
  EXPECT_EQ(AbsoluteSettingsPath("a/../b/./t.ini"), (cwd / "b" / "t.ini").string());
#ifdef _WIN32
  EXPECT_EQ(AbsoluteSettingsPath("C:\\x\\\\y\\t.ini"), "C:\\x\\y\\t.ini");
#else
  EXPECT_EQ(AbsoluteSettingsPath("/x//y/t.ini"), "/x/y/t.ini");
#endif
}

TEST(CanonicalSettingsPath, EverySpellingOfOneFileGivesOneName) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links need administrator rights on Windows";
#else
  testing::ScratchFolder dir;
  namespace fs = std::filesystem;
  const std::string real = fs::canonical(dir.Path()).string();
  fs::create_directory(dir.File("a"));
  testing::WriteFile(dir.File("a/t.ini"), "");
  fs::create_directory_symlink(dir.File("a"), dir.File("alias"));
  fs::create_symlink("a/t.ini", dir.File("link.ini"));         // relative target
  fs::create_symlink(dir.File("link.ini"), dir.File("chain.ini"));
  fs::create_symlink("a/new.ini", dir.File("dangling.ini"));  // target not made yet
  fs::create_symlink(dir.File("loop1"), dir.File("loop2"));
  fs::create_symlink(dir.File("loop2"), dir.File("loop1"));

  struct Case {
    std::string spelling;
    std::string name;
  };
  const Case cases[] = {
      {dir.File("a/t.ini"), real + "/a/t.ini"},
      {dir.File("a/../a/./t.ini"), real + "/a/t.ini"},
      {dir.File("alias/t.ini"), real + "/a/t.ini"},
      {dir.File("link.ini"), real + "/a/t.ini"},
      {dir.File("chain.ini"), real + "/a/t.ini"},
      {fs::relative(dir.File("a/t.ini"), fs::current_path()).string(), real + "/a/t.ini"},
      {dir.File("dangling.ini"), real + "/a/new.ini"},
      {dir.File("alias/missing.ini"), real + "/a/missing.ini"},  // through its existing parent
      {dir.File("alias/no/such/x.ini"), real + "/a/no/such/x.ini"},
  };
  for (const Case& c : cases) EXPECT_EQ(CanonicalSettingsPath(c.spelling), c.name) << c.spelling;
  // A loop of links ends instead of hanging, with some name inside the folder.
  EXPECT_EQ(CanonicalSettingsPath(dir.File("loop1")).rfind(real + "/loop", 0), 0u);
#endif
}

TEST(UserSettingsPath, FollowsTheBaseDirectoryRules) {
#ifdef _WIN32
  GTEST_SKIP() << "the XDG base directories and an installed prefix's menu entry are Linux rules";
#endif
  struct Case { const char* xdg; const char* home; const char* expected; };
  const Case cases[] = {
      {"/cfg", "/home/op", "/cfg/tavro/tavro.ini"},
      {"/cfg/", "/home/op", "/cfg/tavro/tavro.ini"},
      {nullptr, "/home/op", "/home/op/.config/tavro/tavro.ini"},
      {"", "/home/op", "/home/op/.config/tavro/tavro.ini"},        // empty counts as unset
      {"cfg", "/home/op", "/home/op/.config/tavro/tavro.ini"},     // a relative one is ignored
      {nullptr, nullptr, ""},
      {"cfg", "home", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UserSettingsPath(c.xdg, c.home), c.expected)
        << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
  }
}

// An install tree (prefix/bin, prefix/share/applications/tavro.desktop), a build folder's bin
// without the menu entry, and a portable copy that brings its own settings.
TEST(DefaultSettingsPath, InstalledProgramsUseTheUserFolderUnlessASettingsFileIsBesideThem) {
#ifdef _WIN32
  GTEST_SKIP() << "the XDG base directories and an installed prefix's menu entry are Linux rules";
#endif
  testing::ScratchFolder dir;
  namespace fs = std::filesystem;
  fs::create_directories(dir.File("usr/bin"));
  fs::create_directories(dir.File("usr/share/applications"));
  testing::WriteFile(dir.File("usr/share/applications/tavro.desktop"), "[Desktop Entry]\n");
  fs::create_directories(dir.File("build/bin"));
  fs::create_directories(dir.File("portable/bin"));
  fs::create_directories(dir.File("portable/share/applications"));
  testing::WriteFile(dir.File("portable/share/applications/tavro.desktop"), "[Desktop Entry]\n");
  testing::WriteFile(dir.File("portable/bin/tavro.ini"), "");
  fs::create_directories(dir.File("opt/tavro"));
  fs::create_directories(dir.File("opt/share/applications"));
  testing::WriteFile(dir.File("opt/share/applications/tavro.desktop"), "[Desktop Entry]\n");

  const std::string xdg = dir.File("cfg");
  const auto env = [&](const char* name) -> const char* {
    const std::string key = name;
    if (key == "XDG_CONFIG_HOME") return xdg.c_str();
    if (key == "HOME") return "/home/op";
    return nullptr;
  };
  const auto noHome = [](const char*) -> const char* { return nullptr; };

  EXPECT_TRUE(IsInstalledProgram(dir.File("usr/bin/tavro")));
  EXPECT_FALSE(IsInstalledProgram(dir.File("build/bin/tavro")));
  EXPECT_FALSE(IsInstalledProgram(dir.File("opt/tavro/tavro")));  // not in a bin folder

  struct Case { std::string executable; std::string expected; };
  const Case cases[] = {
      {dir.File("usr/bin/tavro"), xdg + "/tavro/tavro.ini"},
      {dir.File("build/bin/tavro"), dir.File("build/bin/tavro.ini")},
      {dir.File("portable/bin/tavro"), dir.File("portable/bin/tavro.ini")},
      {dir.File("opt/tavro/tavro"), dir.File("opt/tavro/tavro.ini")},
  };
  for (const Case& c : cases) EXPECT_EQ(DefaultSettingsPath(c.executable, env), c.expected) << c.executable;
  // Nowhere else to go: the old place, whose save then reports why it failed.
  EXPECT_EQ(DefaultSettingsPath(dir.File("usr/bin/tavro"), noHome), dir.File("usr/bin/tavro.ini"));

  // The first start makes the user's folder, private to its owner.
  const std::string user = DefaultSettingsPath(dir.File("usr/bin/tavro"), env);
  ASSERT_TRUE(PrepareSettingsFolder(user));
  const fs::path folder = fs::path(user).parent_path();
  ASSERT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_TRUE(PrepareSettingsFolder(user));  // already there
  if (!testing::RunningAsRoot()) {
    ::chmod(dir.File("cfg").c_str(), 0500);
    EXPECT_FALSE(PrepareSettingsFolder(dir.File("cfg/other/tavro.ini")));
  }
}

}  // namespace
}  // namespace tavro

namespace tavro {
namespace {

// An installed copy (its uninstaller beside it) without a tavro.ini of its own keeps the user's
// settings in %APPDATA%; a file beside the program, a portable copy or no known folder keeps them
// beside the program.
TEST(WindowsSettingsPath, BesideTheProgramUnlessAnInstalledCopyHasNoneThere) {
  const std::string exe = "C:\\Program Files\\TAVRO\\tavro.exe";
  const std::string beside = "C:\\Program Files\\TAVRO\\tavro.ini";
  const std::string uninstaller = "C:\\Program Files\\TAVRO\\uninstall.exe";
  struct Case {
    const char* name;
    std::set<std::string> present;
    std::string appData;
    std::string expected;
  };
  const Case cases[] = {
      {"installed", {uninstaller}, "C:\\Users\\jr1abc\\AppData\\Roaming", "C:\\Users\\jr1abc\\AppData\\Roaming\\TAVRO\\tavro.ini"},
      {"installed, folder ends in a separator", {uninstaller}, "D:\\data\\", "D:\\data\\TAVRO\\tavro.ini"},
      {"installed with settings beside", {uninstaller, beside}, "C:\\Users\\a\\AppData\\Roaming", beside},
      {"portable", {}, "C:\\Users\\a\\AppData\\Roaming", beside},
      {"installed, no application-data folder", {uninstaller}, "", beside},
  };
  for (const Case& c : cases) {
    const auto exists = [&c](const std::string& path) { return c.present.count(path) != 0; };
    EXPECT_EQ(WindowsSettingsPath(exe, exists, c.appData), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace tavro
