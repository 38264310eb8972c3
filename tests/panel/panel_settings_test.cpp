// Section "DialScan" on real settings files: defaults, the value forms each key is read and
// written in, the order of the keys, the restored mode buttons, and files that are damaged.

#include "panel/panel_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/profile_file.h"
#include "platform/scratch_folder.h"

namespace tavro {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::ReadFile;
using testing::ScratchFolder;
using testing::WriteFile;

constexpr StepColumn k100Hz = {false, true, false, false, false};
constexpr StepColumn k1MHz = {false, false, false, false, true};

class RecordingModeRequest final : public IModeRequest {
 public:
  const std::string& CurrentMode() const override { return current; }
  void RequestMode(const std::string& name) override {
    current = name;
    requests.push_back(name);
  }
  std::string current;
  std::vector<std::string> requests;
};

class DialScanFileTest : public ::testing::Test {
 protected:
  // Loads a settings file holding `lines` in section "DialScan".
  DialScanSettings LoadWith(const std::string& lines) {
    WriteFile(path, "[DialScan]\n" + lines);
    return Load();
  }
  DialScanSettings Load() const { return LoadDialScan(ProfileFile(path)); }
  bool Save(const DialScanSettings& s) const {
    ProfileFile file(path);
    return SaveDialScan(file, s);
  }
  std::string Stored(const std::string& key) const {
    return ProfileFile(path).GetString(kDialScanSection, key, "<missing>");
  }
  // The lines of the file as saved, without the section header.
  std::vector<std::string> SavedLines() const {
    std::vector<std::string> lines;
    std::string text = ReadFile(path), line;
    for (char c : text) {
      if (c != '\n') {
        line += c;
      } else {
        if (line != "[DialScan]") lines.push_back(line);
        line.clear();
      }
    }
    return lines;
  }

  ScratchFolder folder;
  std::string path = folder.File("tavro.ini");
  RecordingModeRequest request;
  CModeButtons buttons{request};
};

TEST_F(DialScanFileTest, MissingFileGivesTheDefaultsAndSavesEveryKeyInOrder) {
  const DialScanSettings s = Load();
  EXPECT_EQ(s.freqDisplay, "    7.000000");
  EXPECT_EQ(PanelFreqFromDisplay(s.freqDisplay), 700000);
  EXPECT_THAT(s.steps, Each(k100Hz));
  EXPECT_THAT(s.angle, ElementsAre(36, 36, 36, 36, 36));
  EXPECT_THAT(s.interval, ElementsAre(5, 50, 100, 500, 500));
  EXPECT_TRUE(s.wheel);
  EXPECT_TRUE(s.logSsbAsLsbUsb);
  EXPECT_FALSE(s.followOutside);
  EXPECT_EQ(s.bandTimer, "3.0");
  EXPECT_FALSE(s.bandTimerOn);
  EXPECT_FALSE(s.scanAll);
  EXPECT_FALSE(s.continueScan);
  EXPECT_THAT(s.scanMember, Each(false));
  EXPECT_THAT(s.memories, Each(""));
  EXPECT_THAT(s.modeCaptions, Each(""));
  RestoreModeButtons(buttons, s);
  for (int i = 0; i < kModeButtonCount; ++i) EXPECT_FALSE(buttons.Lit(i));
  EXPECT_THAT(request.requests, ElementsAre());

  ASSERT_TRUE(Save(s));
  std::vector<std::string> expected = {"FDisp=\"    7.000000\""};
  for (int i = 0; i < 10; ++i) expected.push_back("SW" + std::to_string(i) + "=0");
  expected.insert(expected.end(), {"SW_ALL=0", "BandTimerON=0", "BandTimer=3.0"});
  for (int i = 0; i < 10; ++i) expected.push_back("M" + std::to_string(i) + "=\"\"");
  expected.insert(expected.end(), {"Continue=0", "Outside=0", "SEL=1", "LR=1", "Wh=1", "Sc=1", "Wheel=1",
                                   "Angle1=36", "Angle2=36", "Angle3=36", "Angle4=36", "Angle5=36",
                                   "Int1=5", "Int2=50", "Int3=100", "Int4=500", "Int5=500", "USBLSB=1"});
  for (int i = 1; i <= 8; ++i) expected.push_back("MODE_BTN_STR" + std::to_string(i) + "=");
  expected.push_back("MODE_BTN_SEL=0");
  EXPECT_THAT(SavedLines(), ElementsAreArray(expected));
}

TEST_F(DialScanFileTest, EveryKeySurvivesASaveAndLoad) {
  DialScanSettings s;
  s.freqDisplay = "   14.074000";
  s.scanMember = {true, false, true, false, false, false, false, false, false, true};
  s.scanAll = true;
  s.bandTimerOn = true;
  s.bandTimer = "12.5";
  s.memories[0] = "7.074000 USB";
  s.memories[9] = "  1.910000";
  s.continueScan = true;
  s.followOutside = true;
  s.angle = {1, 20, 300, 3600, 7};
  s.interval = {1, 2, 3, 10000, 9};
  s.steps = {{{true, false, false, false, false}, {false, false, true, false, false},
              {false, false, false, true, false}, k1MHz}};
  s.wheel = false;
  s.logSsbAsLsbUsb = false;
  s.modeCaptions = {"USB", "LSB", "CW", "FM", "USB2", "", "RTTY", "FT8"};
  s.modeButtonSel = 6;
  ASSERT_TRUE(Save(s));

  const DialScanSettings back = Load();
  EXPECT_EQ(back.freqDisplay, s.freqDisplay);
  EXPECT_EQ(PanelFreqFromDisplay(back.freqDisplay), 1407400);
  EXPECT_EQ(back.scanMember, s.scanMember);
  EXPECT_TRUE(back.scanAll);
  EXPECT_TRUE(back.bandTimerOn);
  EXPECT_EQ(back.bandTimer, "12.5");
  EXPECT_EQ(back.memories, s.memories);
  EXPECT_TRUE(back.continueScan);
  EXPECT_TRUE(back.followOutside);
  EXPECT_EQ(back.angle, s.angle);
  EXPECT_EQ(back.interval, s.interval);
  EXPECT_EQ(back.steps, s.steps);
  EXPECT_FALSE(back.wheel);
  EXPECT_FALSE(back.logSsbAsLsbUsb);
  EXPECT_EQ(back.modeCaptions, s.modeCaptions);
  EXPECT_EQ(back.modeButtonSel, 6);
  EXPECT_EQ(Stored("FDisp"), "   14.074000");  // the quotes keep the blanks in the file
  EXPECT_NE(ReadFile(path).find("FDisp=\"   14.074000\"\n"), std::string::npos);
}

struct TextCase {
  const char* name;
  std::string stored;  // the value as it stands in the file
  std::string loaded;
};

class BandTimerOnLoad : public DialScanFileTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(BandTimerOnLoad, IsHeldToTheWaitsRange) {
  EXPECT_EQ(LoadWith("BandTimer=" + GetParam().stored + "\n").bandTimer, GetParam().loaded);
}

INSTANTIATE_TEST_SUITE_P(Cases, BandTimerOnLoad,
                         ::testing::Values(TextCase{"RoundsToZero", "0.4", "0.0"},
                                           TextCase{"RoundsToSixty", "59.5", "60.0"},
                                           TextCase{"InsideIsKeptAsWritten", "12.5", "12.5"},
                                           TextCase{"HalfRoundsAwayFromZero", "0.5", "0.5"},
                                           TextCase{"Negative", "-3", "0.0"},
                                           TextCase{"AboveSixty", "600", "60.0"},
                                           TextCase{"NotANumber", "abc", "0.0"},
                                           TextCase{"NotANumberSpelledAsOne", "nan", "0.0"},
                                           TextCase{"TooLargeForADouble", "1" + std::string(400, '0'), "60.0"},
                                           TextCase{"Empty", "", "0.0"}),
                         [](const auto& info) { return std::string(info.param.name); });

class CaptionOnLoad : public DialScanFileTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(CaptionOnLoad, LosesEveryEnclosingQuote) {
  const DialScanSettings s = LoadWith("FDisp=" + GetParam().stored + "\nM4=" + GetParam().stored + "\n");
  EXPECT_EQ(s.freqDisplay, GetParam().loaded);
  EXPECT_EQ(s.memories[4], GetParam().loaded);
}

INSTANTIATE_TEST_SUITE_P(Cases, CaptionOnLoad,
                         ::testing::Values(TextCase{"OnePair", "\"    7.012340\"", "    7.012340"},
                                           TextCase{"PiledUp", "\"\"\"  7.1\"\"", "  7.1"},
                                           TextCase{"Unquoted", "  3.5  ", "3.5"},
                                           TextCase{"OnlyQuotes", "\"\"\"\"", ""},
                                           TextCase{"QuotesInsideStay", "\"a\"b\"", "a\"b"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StepCase {
  const char* name;
  std::string stored;
  int row;
  int saved;
};

class StepKeys : public DialScanFileTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepKeys, SelectARowAndAreSavedByTheRule) {
  const StepCase& c = GetParam();
  DialScanSettings s =
      LoadWith("SEL=" + c.stored + "\nLR=" + c.stored + "\nWh=" + c.stored + "\nSc=" + c.stored + "\n");
  for (const StepColumn& column : s.steps) EXPECT_EQ(TickedRow(column), c.row);
  ASSERT_TRUE(Save(s));
  for (const char* key : {"SEL", "LR", "Wh", "Sc"}) EXPECT_EQ(Stored(key), std::to_string(c.saved)) << key;
}

INSTANTIATE_TEST_SUITE_P(Cases, StepKeys,
                         ::testing::Values(StepCase{"TenHertz", "0", 0, 0}, StepCase{"TwentyKilohertz", "3", 3, 3},
                                           StepCase{"OneMegahertz", "4", 4, 4},
                                           StepCase{"SevenIsOneMegahertz", "7", 4, 4},
                                           StepCase{"NegativeIsOneMegahertz", "-1", 4, 4},
                                           StepCase{"NotANumberIsTheDefault", "abc", 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StepSetting, LooksOnlyAtTheFirstFourBoxes) {
  EXPECT_EQ(StepSettingOf({false, false, false, false, false}), 4);
  EXPECT_EQ(StepSettingOf({false, true, false, false, true}), 1);
  EXPECT_EQ(StepSettingOf({false, false, true, true, false}), 2);
}

TEST_F(DialScanFileTest, AnglesAndIntervalsLoadAsStoredAndSaveAsHeldToTheirLimits) {
  DialScanSettings s = LoadWith("Angle3=0\nAngle5=5000\nInt1=-7\nInt4=20000\n");
  EXPECT_THAT(s.angle, ElementsAre(36, 36, 0, 36, 5000));
  EXPECT_THAT(s.interval, ElementsAre(-7, 50, 100, 20000, 500));
  // What applying the step settings at start-up does to them.
  for (int& a : s.angle) a = ClampAngle(a);
  for (int& i : s.interval) i = ClampInterval(i);
  ASSERT_TRUE(Save(s));
  EXPECT_EQ(Stored("Angle3"), "1");
  EXPECT_EQ(Stored("Angle5"), "3600");
  EXPECT_EQ(Stored("Int1"), "1");
  EXPECT_EQ(Stored("Int4"), "10000");
}

struct FreqCase {
  const char* name;
  std::string text;
  std::int64_t freq10Hz;
};

class DisplayFrequency : public ::testing::TestWithParam<FreqCase> {};

TEST_P(DisplayFrequency, IsTheNearestTenHertzInRange) {
  EXPECT_EQ(PanelFreqFromDisplay(GetParam().text), GetParam().freq10Hz);
}

INSTANTIATE_TEST_SUITE_P(Cases, DisplayFrequency,
                         ::testing::Values(FreqCase{"DisplayForm", "    7.012340", 701234},
                                           FreqCase{"HalfGoesToEvenDown", "7.000005", 700000},
                                           FreqCase{"HalfGoesToEvenUp", "7.000015", 700002},
                                           FreqCase{"NotANumber", "abc", 0},
                                           FreqCase{"Negative", "-5.000000", 0},
                                           FreqCase{"AboveTheRange", "99999.000000", 2'000'000'000},
                                           FreqCase{"FarTooLarge", "1e300", 2'000'000'000},
                                           FreqCase{"NotANumberSpelledAsOne", "nan", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialScanFileTest, StoredLitModeButtonIsRequestedAtStart) {
  RestoreModeButtons(buttons, LoadWith("MODE_BTN_STR1=USB\nMODE_BTN_STR2=LSB\nMODE_BTN_STR3=XYZ\nMODE_BTN_SEL=1\n"));
  EXPECT_EQ(buttons.Caption(0), "USB");
  EXPECT_EQ(buttons.Caption(2), "XYZ");  // not a mode any rig knows, still shown
  EXPECT_TRUE(buttons.Lit(1));
  EXPECT_EQ(buttons.SelectedMode(), 1);
  EXPECT_THAT(request.requests, ElementsAre("LSB"));
}

struct SelCase {
  const char* name;
  std::string lines;
  std::vector<std::string> requests;
  int selected;
};

class ModeButtonSelOnLoad : public DialScanFileTest, public ::testing::WithParamInterface<SelCase> {};

TEST_P(ModeButtonSelOnLoad, SelectsOnlyANamedPositionInRange) {
  RestoreModeButtons(buttons, LoadWith("MODE_BTN_STR1=USB\nMODE_BTN_STR8=AM\n" + GetParam().lines));
  EXPECT_THAT(request.requests, ElementsAreArray(GetParam().requests));
  EXPECT_EQ(buttons.SelectedMode(), GetParam().selected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ModeButtonSelOnLoad,
                         ::testing::Values(SelCase{"LastPosition", "MODE_BTN_SEL=7\n", {"AM"}, 7},
                                           SelCase{"Missing", "", {"USB"}, 0},
                                           SelCase{"FreePosition", "MODE_BTN_SEL=3\n", {}, -1},
                                           SelCase{"BeyondTheButtons", "MODE_BTN_SEL=8\n", {}, -1},
                                           SelCase{"Negative", "MODE_BTN_SEL=-1\n", {}, -1},
                                           SelCase{"NotANumberIsTheDefault", "MODE_BTN_SEL=x\n", {"USB"}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialScanFileTest, NothingLitIsSavedAsZeroAndSelectsTheFirstNamedButtonNextTime) {
  buttons.SetCaption(0, "CW");
  buttons.SetCaption(1, "USB");
  DialScanSettings s;
  KeepModeButtons(buttons, s);
  ASSERT_TRUE(Save(s));
  EXPECT_EQ(Stored("MODE_BTN_SEL"), "0");

  RecordingModeRequest nextRequest;
  CModeButtons next(nextRequest);
  RestoreModeButtons(next, Load());
  EXPECT_TRUE(next.Lit(0));
  EXPECT_THAT(nextRequest.requests, ElementsAre("CW"));
}

TEST_F(DialScanFileTest, HighestLitPositionAndNamesAreSaved) {
  for (const char* mode : {"USB", "CW", "FM"}) buttons.ShowMode(mode);
  DialScanSettings s;
  KeepModeButtons(buttons, s);
  ASSERT_TRUE(Save(s));
  EXPECT_EQ(Stored("MODE_BTN_SEL"), "2");
  EXPECT_EQ(Stored("MODE_BTN_STR3"), "FM");
  EXPECT_EQ(Stored("MODE_BTN_STR4"), "");
}

TEST_F(DialScanFileTest, DamagedValuesTakeTheirDefaults) {
  const DialScanSettings s = LoadWith(
      "SW3=abc\nSW_ALL=\nWheel=x1\nUSBLSB=\nOutside=yes\nAngle2=twelve\nInt3=\nContinue=99999999999999\n");
  EXPECT_FALSE(s.scanMember[3]);
  EXPECT_FALSE(s.scanAll);
  EXPECT_TRUE(s.wheel);
  EXPECT_TRUE(s.logSsbAsLsbUsb);
  EXPECT_FALSE(s.followOutside);
  EXPECT_EQ(s.angle[1], 36);
  EXPECT_EQ(s.interval[2], 100);
  EXPECT_FALSE(s.continueScan);
}

TEST_F(DialScanFileTest, OverlongTextsLoadAndSaveWhole) {
  const std::string longName(5000, 'U');
  const std::string longCaption = std::string(3000, ' ') + "7.012340" + std::string(3000, '0');
  DialScanSettings s = LoadWith("MODE_BTN_STR2=" + longName + "\nM1=\"" + longCaption + "\"\nFDisp=\"" +
                                longCaption + "\"\nMODE_BTN_SEL=1\n");
  EXPECT_EQ(s.modeCaptions[1], longName);
  EXPECT_EQ(s.memories[1], longCaption);
  EXPECT_EQ(s.freqDisplay, longCaption);
  EXPECT_EQ(PanelFreqFromDisplay(s.freqDisplay), 701234);
  RestoreModeButtons(buttons, s);
  EXPECT_THAT(request.requests, ElementsAre(longName));
  ASSERT_TRUE(Save(s));
  EXPECT_EQ(Load().memories[1], longCaption);
  EXPECT_EQ(Load().modeCaptions[1], longName);
}

TEST_F(DialScanFileTest, UnusableFileIsLeftAlone) {
  const std::string binary = std::string("[DialScan]\nSEL=3\n") + '\0' + "junk";
  WriteFile(path, binary);
  const DialScanSettings s = Load();
  EXPECT_THAT(s.steps, Each(k100Hz));  // runs on the defaults
  EXPECT_FALSE(Save(s));
  EXPECT_EQ(ReadFile(path), binary);
}

TEST_F(DialScanFileTest, OtherSectionsAndLinesSurviveTheSave) {
  WriteFile(path, "; comment\n[Window]\nLeft=10\n[DialScan]\nFDisp=\"   21.074000\"\nUnknown=keep\n");
  DialScanSettings s = Load();
  s.modeCaptions[0] = "USB";
  ASSERT_TRUE(Save(s));
  const std::string text = ReadFile(path);
  EXPECT_EQ(text.rfind("; comment\n[Window]\nLeft=10\n[DialScan]\nFDisp=\"   21.074000\"\nUnknown=keep\n", 0), 0u)
      << text;
  EXPECT_EQ(Stored("MODE_BTN_STR1"), "USB");
}

}  // namespace
}  // namespace tavro
