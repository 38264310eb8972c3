#include "platform/settings_path.h"

#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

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
  };
  for (const Case& c : cases) EXPECT_EQ(SettingsPathFor(c.executable), c.expected) << c.executable;
}

TEST(RunningExecutablePath, NamesThisTestProgram) {
  const std::string path = RunningExecutablePath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), '/');
  EXPECT_TRUE(std::filesystem::equivalent(path, "/proc/self/exe"));
}

TEST(AbsoluteSettingsPath, MakesRelativeNamesAbsoluteAndNormal) {
  const std::string cwd = std::filesystem::current_path().string();
  EXPECT_EQ(AbsoluteSettingsPath("a/../b/./t.ini"), cwd + "/b/t.ini");
  EXPECT_EQ(AbsoluteSettingsPath("/x//y/t.ini"), "/x/y/t.ini");
}

}  // namespace
}  // namespace tavro
