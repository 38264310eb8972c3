/*
 * Runs FittedWidths over small made-up pages, 200 pixels wide, and compares the widths it returns,
 * one for each control in the order given. Each case isolates one limit on growth: a neighbour, a
 * group's frame, the page edge, or nothing lacking.
 */
#include "resources/caption_fit.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavro {
namespace {

// The last number is how many pixels the caption lacks; zero or less means it fits.
FitControl Control(int x, int y, int w, int h, int missing) { return {PixelRect{x, y, w, h}, false, missing}; }
FitControl Group(int x, int y, int w, int h) { return {PixelRect{x, y, w, h}, true, 0}; }

// Against a neighbour at 55, a control at 10 may end at 54, so 40 grows to 44 and not 50. In a
// group 100 wide, it ends at 98, giving 88.
TEST(FittedWidths, GrowsIntoTheFreeRoomOfItsRowOnly) {
  const struct {
    const char* what;
    std::vector<FitControl> controls;
    std::vector<int> widths;
  } cases[] = {
      {"takes what it lacks when the row is free", {Control(10, 10, 40, 12, 3)}, {43}},
      {"stops a pixel short of its right neighbour",
       {Control(10, 10, 40, 12, 10), Control(55, 10, 20, 12, 0)}, {44, 20}},
      {"a control on another row is no limit",
       {Control(10, 10, 40, 12, 10), Control(55, 30, 20, 12, 0)}, {50, 20}},
      {"a control to its left is no limit", {Control(60, 10, 40, 12, 5), Control(10, 10, 30, 12, 0)}, {45, 30}},
      {"stays inside its group's frame",
       {Group(0, 0, 100, 50), Control(10, 10, 80, 12, 20)}, {100, 88}},
      {"never past the page", {Control(180, 10, 15, 12, 30)}, {20}},
      {"a control that fits keeps its width", {Control(10, 10, 40, 12, 0), Control(10, 30, 40, 12, -4)}, {40, 40}},
      {"a neighbour already grown limits the next one",
       {Control(10, 10, 20, 12, 30), Control(40, 10, 20, 12, 0), Control(70, 10, 20, 12, 0)}, {29, 20, 20}},
      {"a group is never grown", {FitControl{PixelRect{0, 0, 50, 50}, true, 9}}, {50}},
  };
  for (const auto& c : cases) EXPECT_EQ(FittedWidths(c.controls, 200), c.widths) << c.what;
}

}  // namespace
}  // namespace tavro
