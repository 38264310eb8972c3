/*
 * Checks the rig page's control table once for each language in kLanguages. Each test asks
 * Controls for the table of the language it runs under and reads ids, rectangles and kinds from
 * it, looking controls up by id through FindControl where it needs one. Longer texts in one
 * language therefore cannot hide a wrong number or place, because the same rules are applied to
 * every table.
 */
#include "resources/template102.h"

#include <gtest/gtest.h>

#include "resources/template_texts.h"

#include <set>
#include <string>

namespace tavro::template102 {
namespace {

// Every check in each of the window's languages: the texts change, the places and numbers stay.
class Template102 : public ::testing::TestWithParam<Language> {};

// Edges are half open, so controls that only touch do not overlap: with x 10 and width 5 against x
// 15, the test 15 < 15 fails.
bool Overlap(const DialogRect& a, const DialogRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST_P(Template102, ControlNumbersAreUnique) {
  std::set<int> seen;
  for (const ControlSpec& c : Controls(GetParam())) {
    // Static texts share this one id, so they can be neither unique nor looked up.
    if (c.id == kStaticId) continue;
    EXPECT_TRUE(seen.insert(c.id).second) << "control " << c.id << " appears twice";
    // Compares addresses, not contents: Controls and FindControl must hand out the same stored
    // table for a language, not a fresh copy.
    EXPECT_EQ(FindControl(c.id, GetParam()), &c);
  }
  EXPECT_EQ(FindControl(9999, GetParam()), nullptr);
}

TEST_P(Template102, ShownControlsFitThePageAndDoNotOverlap) {
  std::vector<const ControlSpec*> shown;
  for (const ControlSpec& c : Controls(GetParam())) {
    if (c.hidden) continue;
    EXPECT_GE(c.rect.x, 0) << c.id;
    EXPECT_GE(c.rect.y, 0) << c.id;
    EXPECT_LE(c.rect.x + c.rect.width, kWidthDu) << c.id << " " << c.caption;
    EXPECT_LE(c.rect.y + c.rect.height, kHeightDu) << c.id << " " << c.caption;
    // A group box surrounds other controls by design, so it must fit the page but is left out of
    // the overlap check.
    if (c.kind != ControlKind::Group) shown.push_back(&c);
  }
  for (std::size_t i = 0; i < shown.size(); ++i)
    for (std::size_t j = i + 1; j < shown.size(); ++j)
      EXPECT_FALSE(Overlap(shown[i]->rect, shown[j]->rect))
          << shown[i]->id << " " << shown[i]->caption << " / " << shown[j]->id << " " << shown[j]->caption;
}

TEST_P(Template102, LaterRowsRepeatRigOneLower) {
  // Lists the ids of a row in one fixed order, so the same index means the same role in every row.
  const auto fields = [](const RigRowIds& r) {
    return std::array<int, 13>{r.group, r.use,     r.read,   r.kind,     r.com,       r.speed, r.rigId,
                               r.pcId,  r.trxSend, r.dtrRts, r.offsetOn, r.offsetMHz, r.digits};
  };
  const auto rig1 = fields(kRigRowIds[0]);
  for (std::size_t rig = 1; rig < 3; ++rig) {
    const auto other = fields(kRigRowIds[rig]);
    for (std::size_t f = 0; f < rig1.size(); ++f) {
      const ControlSpec* a = FindControl(rig1[f], GetParam());
      const ControlSpec* b = FindControl(other[f], GetParam());
      ASSERT_NE(a, nullptr) << rig1[f];
      ASSERT_NE(b, nullptr) << other[f];
      EXPECT_EQ(b->kind, a->kind) << other[f];
      EXPECT_EQ(b->rect.x, a->rect.x) << other[f];
      // The shift is counted from the first row, not from the row before.
      EXPECT_EQ(b->rect.y, a->rect.y + kRowShiftDu[rig]) << other[f];
      EXPECT_EQ(b->items, a->items) << other[f];
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, Template102, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) { return std::string(LanguageCode(info.param)); });

}  // namespace
}  // namespace tavro::template102
