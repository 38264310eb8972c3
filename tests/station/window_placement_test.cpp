// The main window's placement in section "Window": each key read on its own over the placement
// the window was made with, a size of nothing taken for damage, and the four keys written in order.

#include "station/window_placement.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/memory_profile.h"

namespace tavro {
namespace {

using testing::MemoryProfile;

const WindowPlacement kCreated{10, 20, 300, 200};

TEST(WindowPlacementSettings, ReadsEachKeyWithItsOwnDefaultAndWritesInOrder) {
  MemoryProfile profile;
  profile.Set("WINDOW", "top", "-7");
  profile.Set("Window", "Height", "250");
  EXPECT_EQ(WindowPlacementSettings::Load(profile, kCreated), (WindowPlacement{10, -7, 300, 250}));

  ASSERT_TRUE(WindowPlacementSettings::Save(profile, WindowPlacement{1, 2, 3, 4}));
  using Key = std::pair<std::string, std::string>;
  EXPECT_EQ(profile.writeOrder,
            (std::vector<Key>{{"Window", "Left"}, {"Window", "Top"}, {"Window", "Height"}, {"Window", "Width"}}));
  EXPECT_EQ(WindowPlacementSettings::Load(profile, kCreated), (WindowPlacement{1, 2, 3, 4}));
}

TEST(WindowPlacementSettings, ASizeOfNothingKeepsTheCreatedSizeAndPositionsStayAsRead) {
  const struct {
    const char* width;
    const char* height;
    WindowPlacement expected;
  } cases[] = {
      {"0", "0", {-2000, -30, 300, 200}},
      {"-1", "150", {-2000, -30, 300, 150}},
      {"640", "-480", {-2000, -30, 640, 200}},
      {"1", "1", {-2000, -30, 1, 1}},  // small but there: as stored
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.width) + "x" + c.height);
    MemoryProfile profile;
    profile.Set("Window", "Left", "-2000");  // off the screen: used as read
    profile.Set("Window", "Top", "-30");
    profile.Set("Window", "Width", c.width);
    profile.Set("Window", "Height", c.height);
    EXPECT_EQ(WindowPlacementSettings::Load(profile, kCreated), c.expected);
  }
}

}  // namespace
}  // namespace tavro
