// The remote panel inside the bridge, end to end: a turn of its dial reaches the followers as
// their own frequency commands, and a report from the read rig moves the panel's display.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bridge_harness.h"
#include "panel/remote_panel.h"

namespace tavro::testing {
namespace {

using rigsim::RigKind;

TEST(PanelRelay, DialTurnReachesEveryFollowerAndTheReadRigMovesTheDisplay) {
  BridgeRun run({{RigKind::kIcom, true, "", 14'074'000, "USB"},
                 {RigKind::kYaesu3, false, "", 7'074'000, "LSB"},
                 {RigKind::kIcom, false, "", 21'074'000, "USB"}});
  CMyProjectDlg& panel = run.Bridge().Panel();
  // The read rig is asked for its state when its port opens, so the panel starts on its frequency.
  ASSERT_TRUE(run.WaitForStartupAnswers()) << ::testing::PrintToString(run.Lines());
  ASSERT_TRUE(RunUntil([&] { return panel.DisplayText() == "   14.074000"; })) << panel.DisplayText();
  ASSERT_TRUE(run.WaitForCommand(1, "set-freq 14074000"));

  // A quarter turn clockwise from the top of a 200 px dial: 90 degrees at 3.6 degrees per step
  // of 100 Hz is 25 steps up.
  CJogDialCtrl& dial = panel.Dial();
  dial.SetClientRect({0, 0, 200, 200});
  ASSERT_EQ(dial.OnLeftButtonDown(100, 20), DialPress::DragStarted);
  ASSERT_TRUE(dial.OnMouseMove(190, 100, true));
  dial.OnLeftButtonUp();
  ASSERT_EQ(panel.DisplayText(), "   14.076500");

  ASSERT_TRUE(run.WaitForCommand(1, "set-freq 14076500")) << ::testing::PrintToString(run.CommandTexts(1, ""));
  ASSERT_TRUE(run.WaitForCommand(2, "set-freq 14076500")) << ::testing::PrintToString(run.CommandTexts(2, ""));
  // Exact bytes: nine digits to the YAESU3 rig, five BCD bytes least significant first to the ICOM.
  const auto yaesu = run.Sim(1).Commands();
  const auto yaesuSet = std::find_if(yaesu.begin(), yaesu.end(), [](const auto& c) { return c.text == "set-freq 14076500"; });
  ASSERT_NE(yaesuSet, yaesu.end());
  EXPECT_EQ(std::string(yaesuSet->raw.begin(), yaesuSet->raw.end()), "FA014076500;");
  const auto icom = run.Sim(2).Commands();
  const auto icomSet = std::find_if(icom.begin(), icom.end(), [](const auto& c) { return c.text == "set-freq 14076500"; });
  ASSERT_NE(icomSet, icom.end());
  ASSERT_EQ(icomSet->raw.size(), 11u);
  EXPECT_EQ(std::vector<std::uint8_t>(icomSet->raw.begin() + 5, icomSet->raw.end()),
            (std::vector<std::uint8_t>{0x00, 0x65, 0x07, 0x14, 0x00, 0xFD}));
  EXPECT_EQ(run.Sim(1).FrequencyHz(), 14'076'500);
  EXPECT_EQ(run.Sim(2).FrequencyHz(), 14'076'500);

  // The read rig's own dial now moves the panel, every digit shown. It was sent the panel's turn
  // too; its dial is turned once the simulated radio has taken that, as a real one would have.
  ASSERT_TRUE(run.WaitForCommand(0, "set-freq 14076500")) << ::testing::PrintToString(run.CommandTexts(0, ""));
  run.Sim(0).SetFrequency(14'074'120);
  ASSERT_TRUE(RunUntil([&] { return panel.DisplayText() == "   14.074120"; })) << panel.DisplayText();
  EXPECT_EQ(panel.PanelFreq(), 1'407'412);
  EXPECT_EQ(panel.Source(), StepSource::External);
  EXPECT_TRUE(run.WaitForCommand(1, "set-freq 14074120"));
}

// A YAESU3 read rig that asks for the frequency ("FA;") is told the panel's display, which
// follows what the rig reported.
TEST(PanelRelay, Yaesu3ReadRigAskingForTheFrequencyIsAnsweredFromThePanelDisplay) {
  BridgeRun run({{RigKind::kYaesu3, true, "", 7'074'000, "USB"}, {RigKind::kIcom, false, "", 21'074'000, "USB"}});
  CMyProjectDlg& panel = run.Bridge().Panel();
  ASSERT_TRUE(RunUntil([&] { return panel.DisplayText() == "    7.074000"; })) << panel.DisplayText();
  ASSERT_TRUE(run.WaitForCommand(1, "set-freq 7074000"));
  // The read rig is never sent its own news, so a frequency it receives is the answer.
  ASSERT_TRUE(run.CommandTexts(0, "set-freq").empty());

  const std::string ask = "FA;";
  run.Sim(0).WriteRaw(std::vector<std::uint8_t>(ask.begin(), ask.end()));
  ASSERT_TRUE(run.WaitForCommand(0, "set-freq 7074000")) << ::testing::PrintToString(run.CommandTexts(0, ""));
  const auto commands = run.Sim(0).Commands();
  const auto answer = std::find_if(commands.begin(), commands.end(), [](const auto& c) { return c.text == "set-freq 7074000"; });
  ASSERT_NE(answer, commands.end());
  EXPECT_EQ(std::string(answer->raw.begin(), answer->raw.end()), "FA007074000;");
}

}  // namespace
}  // namespace tavro::testing
