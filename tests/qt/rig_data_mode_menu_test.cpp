// The kind selector's data-mode menu: offered for ICOM rows only, the row's choice checked, and a
// choice taken into the row and saved.

#include "qt/rig_data_mode_menu.h"
#include "support/scoped_language.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <gtest/gtest.h>

#include <memory>

#include "qt_test_app.h"
#include "resources/template102.h"
#include "riglink/rig_page.h"
#include "support/fake_rig_ports.h"
#include "support/fakes.h"
#include "support/memory_profile.h"
#include "qt/rig_page_view.h"

namespace tavro {
namespace {

namespace t102 = template102;

// Fills the title slot of RigPageServices and drops what it is given, since this test checks
// nothing about the window title.
class NullTitle final : public ITitleSink {
 public:
  void ShowModeAndFrequency(const std::string&, const std::string&) override {}
};

TEST(RigDataModeMenuTest, IcomKindSelectorOffersTheDataModesAndTheChoiceIsSaved) {
  const test::ScopedLanguage english(Language::English);  // the words below are the English table's
  testing::EnsureQtApp();
  testing::FakeClock clock;
  testing::FakeTimers timers;
  testing::RecordingMessageBox messages{testing::Boxes::Unexpected};
  IdlePanelLink panel;
  AbsentHamlogLink hamlog;
  NullTitle title;
  testing::MemoryProfile profile;
  // Profile sections count rigs from 1 while the page counts rows from 0, so Rig2 here is row 1
  // below and Rig3 is row 2.
  profile.Set("Rig2", "Maker", "3");  // YAESU3
  profile.Set("Rig3", "DataMode", "0");
  RigPageServices services{messages, clock, timers, panel, hamlog, title, {}, {}};
  services.makePorts = [](std::array<RigRow, kRigCount>&, const IProfile&) {
    return std::make_unique<testing::FakeRigPorts>();
  };
  CForm1Dlg page(services);
  page.Initialize(profile);
  RigPageView view(page);
  auto* menus = new RigDataModeMenu(view, page);

  auto* kind = qobject_cast<QComboBox*>(view.Control(t102::kRigRowIds[0].kind));
  ASSERT_NE(kind, nullptr);
  EXPECT_EQ(kind->contextMenuPolicy(), Qt::CustomContextMenu);

  EXPECT_EQ(menus->BuildMenu(1), nullptr);  // a YAESU3 row has no such setting
  // Walks one rig's menu and returns the text of its checked entry. Entries that cannot be checked
  // are skipped, and with none checked the text stays empty, so the comparisons below fail.
  const auto checkedText = [&](int rig) {
    const auto menu = menus->BuildMenu(rig);
    QString text;
    int checkable = 0;
    for (QAction* action : menu->actions()) {
      if (!action->isCheckable()) continue;
      ++checkable;
      if (action->isChecked()) text = action->text();
    }
    EXPECT_EQ(checkable, 3);
    return text.toStdString();
  };
  // Nothing is stored for Rig1, so this is the default choice; Rig3 shows the entry for its stored
  // 0.
  EXPECT_EQ(checkedText(0), "Data flag by 1A 06 (IC-7300, IC-705, IC-9700, IC-7610)");
  EXPECT_EQ(checkedText(2), "No data modes: PKT-U and its kin go as the base mode");

  {
    const auto menu = menus->BuildMenu(0);
    EXPECT_EQ(menu->title(), "Rig1 data modes");
    // The entry is found by how its text begins, and triggering it stands for the user's pick.
    for (QAction* action : menu->actions())
      if (action->text().startsWith("Data flag with the mode by 26")) action->trigger();
  }
  EXPECT_EQ(page.Row(0).dataMode, kIcomData26);
  // The profile is read back after Destroy, so the check covers the value that outlives the page:
  // kIcomData26 is stored as 2.
  page.Destroy(profile);
  EXPECT_EQ(profile.GetString("Rig1", "DataMode", ""), "2");
}

}  // namespace
}  // namespace tavro
