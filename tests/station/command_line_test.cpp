#include "station/command_line.h"

#include <gtest/gtest.h>

namespace tavro {
namespace {

TEST(ParseCommandLine, ReadsEveryOptionAndRejectsTheRest) {
  struct Case {
    std::vector<std::string> args;
    bool help, version, headless, demo;
    const char* settings;
    bool error;
  };
  const Case cases[] = {
      {{}, false, false, false, false, "", false},
      {{"--help"}, true, false, false, false, "", false},
      {{"-h"}, true, false, false, false, "", false},
      {{"--version"}, false, true, false, false, "", false},
      {{"--headless", "--demo"}, false, false, true, true, "", false},
      {{"--settings", "my.ini"}, false, false, false, false, "my.ini", false},
      {{"--settings=/a b/c.ini", "--headless"}, false, false, true, false, "/a b/c.ini", false},
      {{"--settings", "a.ini", "--settings", "a.ini"}, false, false, false, false, "a.ini", false},
      {{"--settings"}, false, false, false, false, "", true},
      {{"--settings="}, false, false, false, false, "", true},
      {{"--settings", "a.ini", "--settings", "b.ini"}, false, false, false, false, "a.ini", true},
      {{"--bogus"}, false, false, false, false, "", true},
      {{"stray.ini"}, false, false, false, false, "", true},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    const CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.error.empty(), !c.error) << line.error;
    if (c.error) continue;
    EXPECT_EQ(line.help, c.help);
    EXPECT_EQ(line.version, c.version);
    EXPECT_EQ(line.headless, c.headless);
    EXPECT_EQ(line.demo, c.demo);
    EXPECT_EQ(line.settingsPath, c.settings);
  }
}

TEST(ParseCommandLine, TakesTheRigctlEndpointForThisRun) {
  CommandLine line = ParseCommandLine({"--headless", "--rigctl", "4600"});
  ASSERT_TRUE(line.error.empty()) << line.error;
  ASSERT_TRUE(line.rigctl.has_value());
  EXPECT_TRUE(line.rigctl->use);
  EXPECT_EQ(line.rigctl->address, "127.0.0.1");
  EXPECT_EQ(line.rigctl->port, 4600);
  line = ParseCommandLine({"--rigctl=0.0.0.0:4532"});
  ASSERT_TRUE(line.rigctl.has_value());
  EXPECT_EQ(line.rigctl->address, "0.0.0.0");
  EXPECT_FALSE(ParseCommandLine({}).rigctl.has_value());
  for (const auto& args : {std::vector<std::string>{"--rigctl"}, {"--rigctl", "port"}, {"--rigctl="}}) {
    EXPECT_EQ(ParseCommandLine(args).error, "--rigctl needs [ADDRESS:]PORT");
  }
}

}  // namespace
}  // namespace tavro
