/*
 * Checks the two ways a RigctlSettings comes about: loaded from a profile, and parsed from a
 * command line text. The profile test keeps changing one profile, so each load also sees the keys
 * set before it. A port that cannot be used is held as text beside the number, and that text must
 * survive a save.
 */
#include "loggers/rigctl_settings.h"

#include <gtest/gtest.h>

#include "support/memory_profile.h"

namespace tavro {
namespace {

TEST(RigctlSettings, LoadsSectionRigctlWithLoopbackDefaultsAndSavesItBack) {
  testing::MemoryProfile profile;
  RigctlSettings settings = LoadRigctlSettings(profile);
  EXPECT_FALSE(settings.use);
  EXPECT_EQ(settings.port, 4532);
  EXPECT_EQ(settings.address, "127.0.0.1");

  // Section and key are found in lower case too, and the blanks around the address below are
  // dropped.
  profile.Set("rigctl", "use", "1");
  profile.Set("Rigctl", "Port", "4533");
  profile.Set("Rigctl", "Address", " 0.0.0.0 ");
  settings = LoadRigctlSettings(profile);
  EXPECT_TRUE(settings.use);
  EXPECT_EQ(settings.port, 4533);
  EXPECT_EQ(settings.address, "0.0.0.0");

  profile.Set("Rigctl", "Port", "70000");
  profile.Set("Rigctl", "Address", "");
  settings = LoadRigctlSettings(profile);
  EXPECT_EQ(settings.refusedPort, "70000");  // told, not listened on elsewhere, and kept
  EXPECT_EQ(settings.address, "127.0.0.1");
  testing::MemoryProfile kept;
  SaveRigctlSettings(kept, settings);
  EXPECT_EQ(kept.GetString("Rigctl", "Port", ""), "70000");
  // The text comes back unchanged. An empty port is refused as well, so refusedPort has to tell an
  // empty text from no refusal.
  for (const char* refused : {"-1", "65536", "45x", "", "1e3"}) {
    profile.Set("Rigctl", "Port", refused);
    EXPECT_EQ(LoadRigctlSettings(profile).refusedPort, refused) << refused;
  }
  profile.Set("Rigctl", "Port", " 4534 ");
  EXPECT_EQ(LoadRigctlSettings(profile).refusedPort, std::nullopt);
  EXPECT_EQ(LoadRigctlSettings(profile).port, 4534);

  testing::MemoryProfile saved;
  // With no refused text set, the save writes the number.
  SaveRigctlSettings(saved, RigctlSettings{true, 4600, "::1"});
  EXPECT_EQ(saved.GetString("Rigctl", "Use", ""), "1");
  EXPECT_EQ(saved.GetString("Rigctl", "Port", ""), "4600");
  EXPECT_EQ(saved.GetString("Rigctl", "Address", ""), "::1");
}

TEST(RigctlSettings, ReadsTheCommandLineEndpoint) {
  struct Case {
    const char* text;
    bool valid;
    const char* address;
    int port;
  };
  // An IPv6 address needs its brackets: in ::1:4532 the port could be part of the address. Port 0
  // is accepted.
  const Case cases[] = {
      {"4532", true, "127.0.0.1", 4532},
      {"0", true, "127.0.0.1", 0},
      {"192.168.1.5:4533", true, "192.168.1.5", 4533},
      {"[::1]:4534", true, "::1", 4534},
      {"localhost:4535", true, "localhost", 4535},
      {"", false, "", 0},
      {"65536", false, "", 0},
      {"-1", false, "", 0},
      {"45x", false, "", 0},
      {":4532", false, "", 0},
      {"::1:4532", false, "", 0},
      {"127.0.0.1:", false, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto settings = ParseRigctlEndpoint(c.text);
    // A mismatch ends the whole test here, before an empty result could be dereferenced below.
    ASSERT_EQ(settings.has_value(), c.valid);
    if (!c.valid) continue;
    EXPECT_TRUE(settings->use);
    EXPECT_EQ(settings->address, c.address);
    EXPECT_EQ(settings->port, c.port);
  }
}

}  // namespace
}  // namespace tavro
