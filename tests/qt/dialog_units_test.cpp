#include "qt/dialog_units.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

#include "qt_test_app.h"

namespace tavro {
namespace {

TEST(MulDivRounded, RoundsHalfAwayFromZero) {
  struct Case { int a, b, c, expected; };
  const Case cases[] = {
      {5, 6, 4, 8},     // 7.5 -> 8
      {3, 6, 4, 5},     // 4.5 -> 5
      {1, 7, 4, 2},     // 1.75 -> 2
      {1, 5, 4, 1},     // 1.25 -> 1
      {-5, 6, 4, -8},   // -7.5 -> -8
      {3, 13, 8, 5},    // 4.875 -> 5
      {329, 7, 4, 576}, // 575.75 -> 576
      {9, 9, 0, 0},     // no divisor: 0 rather than a crash
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MulDivRounded(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
  }
}

TEST(DialogRectToPixels, ConvertsEachEdgeWithItsOwnRounding) {
  // 6 x 13 are the base units of an 8-point dialog font at 96 dpi.
  const DialogBaseUnits base{6, 13};
  struct Case { QRect du, px; };
  const Case cases[] = {
      {QRect(0, 0, 4, 8), QRect(0, 0, 6, 13)},
      // 5*1.5 = 7.5 -> 8 on the left, 323*1.5 = 484.5 -> 485 on the right edge.
      {QRect(5, 5, 318, 43), QRect(8, 8, 477, 70)},
      {QRect(81, 14, 78, 12), QRect(122, 23, 117, 19)},
      // Edges round separately: 1 -> 1.5 -> 2 and 2 -> 3, so one unit is one pixel wide here,
      // where rounding the width on its own would give two.
      {QRect(1, 1, 1, 1), QRect(2, 2, 1, 1)},
      {QRect(187, 166, 181, 12), QRect(281, 270, 271, 19)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DialogRectToPixels(c.du, base), c.px) << c.du.x() << "," << c.du.y();
  }
}

TEST(DialogRectToPixels, AdjacentControlsStayAdjacent) {
  const DialogBaseUnits base{7, 15};
  // 1158 ends where 1159 starts (160 + 39 = 199): no gap or overlap may appear in pixels.
  const QRect left = DialogRectToPixels(QRect(160, 14, 39, 12), base);
  const QRect right = DialogRectToPixels(QRect(199, 14, 49, 12), base);
  EXPECT_EQ(left.x() + left.width(), right.x());
}

TEST(BaseUnitsFor, FollowsTheFontMetrics) {
  testing::EnsureQtApp();
  QFont font(QStringLiteral("MS Shell Dlg"));
  font.setPointSize(8);
  const QFontMetrics metrics(font);
  const int advance = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  const DialogBaseUnits base = BaseUnitsFor(font);
  EXPECT_EQ(base.width, (advance + 26) / 52);
  EXPECT_EQ(base.height, metrics.ascent() + metrics.descent());
  ASSERT_GT(base.width, 0);
  // A larger font must give larger units, or the layout would not follow the font.
  QFont bigger = font;
  bigger.setPointSize(16);
  const DialogBaseUnits big = BaseUnitsFor(bigger);
  EXPECT_GT(big.width, base.width);
  EXPECT_GT(big.height, base.height);
  EXPECT_EQ(DialogRectToPixels(font, QRect(0, 0, 4, 8)), QRect(0, 0, base.width, base.height));
}

}  // namespace
}  // namespace tavro
