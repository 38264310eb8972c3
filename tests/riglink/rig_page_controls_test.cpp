// The table that binds the rig-control page's state to its template controls: both pages wire
// every control the operator can change through it, so a control left out or bound as the wrong
// kind of control would be a dead or broken widget in both.

#include "riglink/rig_page_controls.h"

#include <gtest/gtest.h>

#include <set>

#include "resources/template102.h"

namespace tavro {
namespace {

namespace t102 = template102;

ControlValue ValueOf(t102::ControlKind kind) {
  switch (kind) {
    case t102::ControlKind::Check: return ControlValue::kCheck;
    case t102::ControlKind::Combo: return ControlValue::kSelection;
    default: return ControlValue::kText;
  }
}

TEST(RigPageControls, EveryControlTheOperatorCanChangeIsBoundOnceAsWhatItIs) {
  std::set<int> bound;
  for (const PageControl& c : PageControls()) {
    SCOPED_TRACE(c.id);
    EXPECT_TRUE(bound.insert(c.id).second) << "bound twice";
    const t102::ControlSpec* def = t102::FindControl(c.id);
    ASSERT_NE(def, nullptr);
    ASSERT_NE(def->kind, t102::ControlKind::Label);
    EXPECT_EQ(c.value, ValueOf(def->kind));
    // What the operator never sees takes no edits.
    EXPECT_EQ(c.edit == ControlEdit::kShownOnly, def->hidden);
  }
  for (const t102::ControlSpec& def : t102::Controls()) {
    const bool editable = def.kind == t102::ControlKind::Check || def.kind == t102::ControlKind::Combo ||
                          def.kind == t102::ControlKind::Edit;
    if (editable && !def.hidden && !def.disabled) {
      EXPECT_EQ(bound.count(def.id), 1u) << def.id << " is not bound";
    }
  }
}

}  // namespace
}  // namespace tavro
