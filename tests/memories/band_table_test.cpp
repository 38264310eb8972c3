// Which band a memory text lies in: whole-hertz comparison, each band's ends included, and texts
// that are no frequency at all.

#include <gtest/gtest.h>

#include <string>

#include "memories/band_table.h"

namespace tavro {
namespace {

struct BandCase {
  // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::string text;
  int band;
};

class FindBandTest : public ::testing::TestWithParam<BandCase> {};

TEST_P(FindBandTest, SetsTheSlotsBandAndAnswersWhetherOneMatched) {
  const BandCase& c = GetParam();
  MemoryBands bands;
  // Band 12 is planted so that a lookup without a match has to clear the slot to kNoBand. Slot 3
  // below shows that the neighbour stays untouched. In the Band2m case the planted band is also
  // the expected one, so there only the returned answer shows that the lookup matched.
  bands.SetIndex(4, 12);  // a lookup replaces whatever the slot held

  EXPECT_EQ(bands.FindBand(c.text, 4), c.band != kNoBand);
  EXPECT_EQ(bands.Index(4), c.band);
  EXPECT_EQ(bands.Index(3), kNoBand);
}

// Texts are in MHz and are compared after rounding to whole hertz: 6.9999995 is 6999999.5 Hz and
// rounds to the even 7000000, inside the band, while 6.9999994 gives 6999999, outside.
INSTANTIATE_TEST_SUITE_P(
    Texts, FindBandTest,
    ::testing::Values(
        BandCase{"LowEdgeOf40m", "    7.000000", 4},
        BandCase{"HighEdgeOf40m", "    7.200000", 4},
        // Half a hertz above the edge rounds to even, back onto the edge.
        BandCase{"HalfHertzAboveRoundsToEdge", "7.2000005", 4},
        BandCase{"JustOverHalfHertzAboveIsOut", "7.2000006", kNoBand},
        BandCase{"HalfHertzBelowRoundsToEdge", "6.9999995", 4},
        BandCase{"JustOverHalfHertzBelowIsOut", "6.9999994", kNoBand},
        BandCase{"Band2200mAt136kHz", "    0.136000", 0},
        BandCase{"Band630m", "    0.475000", 1},
        BandCase{"Band160mHighEdge", "    1.912500", 2},
        BandCase{"Band20m", "   14.074000", 6},
        BandCase{"Band2m", "  145.000000", 12},
        BandCase{"Band23cm", " 1295.000000", 14},
        BandCase{"Band3cmLower", "10100.000000", 17},
        BandCase{"Band3cmUpperAt10450MHz", "10450.000000", 18},
        BandCase{"GapBetween3cmBands", "10300.000000", kNoBand},
        BandCase{"Between40mAnd30m", "    8.000000", kNoBand},
        BandCase{"Empty", "", kNoBand},
        BandCase{"Blanks", "     ", kNoBand},
        BandCase{"NotANumber", "abc", kNoBand},
        BandCase{"Negative", "   -7.100000", kNoBand},
        BandCase{"Huge", "99999999999999999999", kNoBand},
        BandCase{"OverflowsToInfinity", "1e400", kNoBand},
        BandCase{"Infinity", "inf", kNoBand},
        BandCase{"NaN", "nan", kNoBand},
        BandCase{"TrailingTextIgnored", "7.05 MHz", 4},
        BandCase{"OverlongDigits", "7" + std::string(5000, '0'), kNoBand},
        BandCase{"OverlongTail", "    7.050000" + std::string(100000, 'x'), 4}),
    [](const auto& info) { return std::string(info.param.name); });

// The expected band is the table's own index, so new rows are covered without a change here. The
// hertz on either side must belong to no band at all, so two bands that overlap, touch or lie only
// one hertz apart would fail this test.
TEST(BandOfHz, EveryBandHoldsBothOfItsEndsAndNothingJustOutside) {
  for (std::size_t band = 0; band < kAmateurBands.size(); ++band) {
    const BandRange& r = kAmateurBands[band];
    SCOPED_TRACE(band);
    EXPECT_EQ(BandOfHz(static_cast<double>(r.lowHz)), static_cast<int>(band));
    EXPECT_EQ(BandOfHz(static_cast<double>(r.highHz)), static_cast<int>(band));
    EXPECT_EQ(BandOfHz(static_cast<double>(r.lowHz - 1)), kNoBand);
    EXPECT_EQ(BandOfHz(static_cast<double>(r.highHz + 1)), kNoBand);
  }
}

}  // namespace
}  // namespace tavro
