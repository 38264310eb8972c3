// The dial's arithmetic driven with client points, no window: pointer angles, the wrap at the
// right of the centre, snapping to the step grid, clamps, the hit areas of the centre.

#include "panel/jog_dial.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace tavro {
namespace {

class RecordingOwner final : public IJogDialOwner {
 public:
  Freq10Hz DialStep10Hz() const override { return step; }
  void SetStepSourceDial() override { ++sourceDial; }
  void TuneFromDial(Freq10Hz freq) override { tuned.push_back(freq); }
  void StartRepeat(MouseButton button) override { repeats.push_back(button); }
  void StopScanForTuning() override { ++scanStops; }

  Freq10Hz step = 10;
  int sourceDial = 0;
  int scanStops = 0;
  std::vector<Freq10Hz> tuned;
  std::vector<MouseButton> repeats;
};

// Drags run on a large client (centre 1000,1000, radius 990) so whole pixels can aim at any
// tenth of a degree; the hit areas are checked on a 200x200 one (radius 90, centre circle 30).
class JogDial : public ::testing::Test {
 protected:
  void SetUp() override { dial.SetClientRect({0, 0, 2000, 2000}); }

  // The client point in the middle of the tenth of a degree `tenths`, 900 px from the centre.
  static std::pair<int, int> At(int tenths) {
    const double rad = (tenths + 0.5) / 10.0 * std::numbers::pi / 180;
    return {1000 + static_cast<int>(std::lround(std::cos(rad) * 900)),
            1000 - static_cast<int>(std::lround(std::sin(rad) * 900))};
  }
  void Grab(int tenths) {
    const auto [x, y] = At(tenths);
    ASSERT_EQ(dial.OnLeftButtonDown(x, y), DialPress::DragStarted);
  }
  bool MoveTo(int tenths) {
    const auto [x, y] = At(tenths);
    return dial.OnMouseMove(x, y, true);
  }

  RecordingOwner owner;
  CJogDialCtrl dial{owner};
};

TEST_F(JogDial, GeometryFollowsTheClientRectangle) {
  dial.SetClientRect({0, 0, 200, 200});
  const DialGeometry g = dial.Geometry();
  EXPECT_EQ(g.cx, 100);
  EXPECT_EQ(g.cy, 100);
  EXPECT_EQ(g.radius, 90);
  EXPECT_EQ(g.centreRadius, 30);
  // The mark starts straight above the centre on an orbit of 0.75 R.
  EXPECT_EQ(g.markX, 100);
  EXPECT_EQ(g.markY, 100 - 67);

  dial.SetClientRect({10, 20, 131, 101});  // 121 x 81: the smaller side rules, odd sizes truncate
  const DialGeometry h = dial.Geometry();
  EXPECT_EQ(h.cx, 70);
  EXPECT_EQ(h.cy, 60);
  EXPECT_EQ(h.radius, 30);
  EXPECT_EQ(h.centreRadius, 10);
}

TEST_F(JogDial, PointerAngleIsCounterclockwiseFromTheRight) {
  dial.SetClientRect({0, 0, 200, 200});
  struct Case { int x, y; Angle10thDeg tenths; };
  for (const Case c : {Case{190, 100, 0}, Case{100, 10, 900}, Case{10, 100, 1800}, Case{100, 190, 2700},
                       Case{150, 50, 450}, Case{100, 100, 0}}) {
    EXPECT_EQ(dial.PointerAngle(c.x, c.y), c.tenths) << c.x << "," << c.y;
  }
  // Just below the right-hand line is just under a full turn, never 3600.
  EXPECT_EQ(dial.PointerAngle(190, 101), 3593);
}

TEST_F(JogDial, CrossingTheLineRightOfTheCentreIsASmallTurn) {
  dial.SetFreq(700'000);
  dial.SetAnglePerStep(10);
  Grab(3590);  // 359.0 degrees
  ASSERT_TRUE(MoveTo(10));  // 1.0 degree: 2 degrees counterclockwise
  EXPECT_EQ(dial.LastDragSteps(), -2);
  EXPECT_THAT(owner.tuned, ::testing::ElementsAre(699'980));
  // And back across the line the other way.
  ASSERT_TRUE(MoveTo(3590));
  EXPECT_EQ(dial.LastDragSteps(), 2);
  EXPECT_EQ(owner.tuned.back(), 700'000);
}

// A 100 Hz step from 7.010030 MHz: the result lands on the grid; turning down from an off-grid
// value skips the grid point just below.
TEST_F(JogDial, OneStepLandsOnTheStepGrid) {
  struct Case { Angle10thDeg from, to; Freq10Hz start, expected; };
  owner.step = 10;
  dial.SetAnglePerStep(10);
  for (const Case c : {Case{900, 890, 701'003, 701'010}, Case{900, 910, 701'003, 700'990},
                       Case{900, 890, 701'000, 701'010}, Case{900, 910, 701'000, 700'990}}) {
    owner.tuned.clear();
    dial.SetFreq(c.start);
    Grab(c.from);
    ASSERT_TRUE(MoveTo(c.to));
    EXPECT_THAT(owner.tuned, ::testing::ElementsAre(c.expected)) << c.start << " " << c.to;
    dial.OnLeftButtonUp();
  }
}

TEST_F(JogDial, AFastMoveMakesSeveralStepsAndKeepsTheRest) {
  dial.SetFreq(700'000);
  dial.SetAnglePerStep(36);  // 3.6 degrees
  owner.step = 100;          // 1 kHz
  Grab(900);
  ASSERT_TRUE(MoveTo(800));  // 10 degrees clockwise: two steps and 2.8 degrees left over
  EXPECT_EQ(dial.LastDragSteps(), 2);
  EXPECT_THAT(owner.tuned, ::testing::ElementsAre(700'200));
  EXPECT_EQ(dial.Accum(), 28);
  ASSERT_TRUE(MoveTo(792));  // 0.8 more: the remainder makes the third step
  EXPECT_EQ(dial.LastDragSteps(), 1);
  EXPECT_EQ(owner.tuned.back(), 700'300);
  EXPECT_EQ(dial.Accum(), 0);
  // A move within the step counts no step but is still recorded as zero steps.
  ASSERT_TRUE(MoveTo(790));
  EXPECT_EQ(dial.LastDragSteps(), 0);
  EXPECT_EQ(owner.tuned.size(), 2u);
}

TEST_F(JogDial, ClampsAtTheEndsOfTheRange) {
  owner.step = 100000;
  dial.SetAnglePerStep(10);
  dial.SetFreq(0);
  Grab(900);
  ASSERT_TRUE(MoveTo(920));
  EXPECT_EQ(owner.tuned.back(), 0);
  dial.SetFreq(kMaxFreq10Hz);
  ASSERT_TRUE(MoveTo(900));
  EXPECT_EQ(owner.tuned.back(), kMaxFreq10Hz);
}

TEST_F(JogDial, MovesWithoutAngleChangeOrWithoutDragDoNothing) {
  EXPECT_FALSE(MoveTo(900));  // not dragging
  Grab(900);
  const double mark = dial.MarkAngle();
  EXPECT_FALSE(MoveTo(900));
  EXPECT_EQ(dial.MarkAngle(), mark);
  EXPECT_TRUE(owner.tuned.empty());
  // The source is Dial from the first move of a drag on.
  EXPECT_EQ(owner.sourceDial, 1);
}

TEST_F(JogDial, MarkTurnsWithTheDragAndWrapsAtHalfATurn) {
  Grab(900);
  ASSERT_TRUE(MoveTo(0));  // a quarter turn clockwise: the mark goes from the top to the right
  EXPECT_NEAR(dial.MarkAngle(), 0.0, 1e-9);
  dial.SetMarkAngle(3.1);
  dial.TurnMark(100);  // +10 degrees passes pi and comes back from -pi
  EXPECT_NEAR(dial.MarkAngle(), 3.1 + 10 * std::numbers::pi / 180 - 2 * std::numbers::pi, 1e-9);
  dial.TurnMark(-200);
  EXPECT_GT(dial.MarkAngle(), 0.0);
}

TEST_F(JogDial, PressesInTheCentreRepeatAndOnTheRingDrag) {
  dial.SetClientRect({0, 0, 200, 200});
  struct Case { int x, y; DialPress left; bool right; };
  // Centre circle radius 30 (d^2 <= R^2/9), half radius 45, ring 90.
  for (const Case c : {Case{100, 100, DialPress::Repeat, true}, Case{130, 100, DialPress::Repeat, true},
                       Case{131, 100, DialPress::DragStarted, true}, Case{145, 100, DialPress::DragStarted, true},
                       Case{146, 100, DialPress::DragStarted, false}, Case{190, 100, DialPress::DragStarted, false},
                       Case{191, 100, DialPress::Nothing, false}, Case{5, 5, DialPress::Nothing, false}}) {
    owner.repeats.clear();
    dial.OnLeftButtonUp();
    EXPECT_EQ(dial.OnLeftButtonDown(c.x, c.y), c.left) << c.x;
    EXPECT_EQ(dial.Dragging(), c.left == DialPress::DragStarted) << c.x;
    EXPECT_EQ(dial.OnRightButtonDown(c.x, c.y), c.right) << c.x;
    std::vector<MouseButton> expected;
    if (c.left == DialPress::Repeat) expected.push_back(MouseButton::Left);
    if (c.right) expected.push_back(MouseButton::Right);
    EXPECT_EQ(owner.repeats, expected) << c.x;
  }
}

TEST_F(JogDial, GrabbingTheRingStopsTheScanAndRestartsTheRemainder) {
  Grab(900);
  ASSERT_TRUE(MoveTo(895));  // half a degree: no step, a remainder of 5
  ASSERT_EQ(dial.Accum(), 5);
  dial.OnLeftButtonUp();
  Grab(450);
  EXPECT_EQ(owner.scanStops, 2);
  EXPECT_EQ(dial.Accum(), 0);
  EXPECT_EQ(dial.LastAngle(), 450);
  EXPECT_TRUE(dial.OnLeftButtonUp());
  EXPECT_FALSE(dial.Dragging());
  EXPECT_FALSE(dial.OnLeftButtonUp());
}

TEST_F(JogDial, LeavingTheMainWindowEndsTheDragOnlyWithoutFollowOutside) {
  Grab(900);
  const auto [x, y] = At(800);
  dial.SetFollowOutside(true);
  EXPECT_TRUE(dial.OnMouseMove(x, y, false));
  EXPECT_TRUE(dial.Dragging());
  dial.SetFollowOutside(false);
  const auto [x2, y2] = At(700);
  EXPECT_FALSE(dial.OnMouseMove(x2, y2, false));
  EXPECT_FALSE(dial.Dragging());
}

TEST_F(JogDial, KeyStepsTuneLikeDragSteps) {
  owner.step = 10;
  dial.SetFreq(701'003);
  dial.SetAnglePerStep(36);
  const double mark = dial.MarkAngle();
  dial.TuneBySteps(1);
  EXPECT_EQ(owner.tuned.back(), 701'010);
  EXPECT_NEAR(dial.MarkAngle(), mark + 3.6 * std::numbers::pi / 180, 1e-9);
  dial.TuneBySteps(-3);
  EXPECT_EQ(owner.tuned.back(), 700'980);
  EXPECT_EQ(owner.scanStops, 2);
}

}  // namespace
}  // namespace tavro
