// Section "DialScan" on real settings files: defaults, the value forms each key is read and
// written in, the order of the keys, the panel's start-up and close through it, the restored mode
// buttons, and files that are damaged.

#include "panel/panel_settings.h"

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/profile_file.h"
#include "platform/scratch_folder.h"
#include "support/recording_mode_request.h"
#include "support/fakes.h"

namespace tavro {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::ReadFile;
using testing::ScratchFolder;
using testing::WriteFile;

using testing::RecordingModeRequest;

// Gives each test its own settings file and a panel whose rig requests land in `state`. Load and
// Save move a DialScanSettings to and from the file without the panel; StartPanelWith and
// ClosePanel go through the panel as the program's start and close do. `state` is attached in the
// constructor, before a test loads its file, so a request made during start-up is seen.
class DialScanFileTest : public ::testing::Test {
 protected:
  DialScanFileTest() { panel.AttachLink(&state); }

  // Callers end each line with a line feed themselves; the section header is put in front here, so
  // `lines` starts inside the section.
  void Write(const std::string& lines) { WriteFile(path, "[DialScan]\n" + lines); }
  // Loads a settings file holding `lines` in section "DialScan".
  DialScanSettings LoadWith(const std::string& lines) {
    Write(lines);
    return Load();
  }
  // Builds a new ProfileFile from the path on each call, so a load after a save looks at the file
  // and not at the object that wrote it.
  DialScanSettings Load() const { return LoadDialScan(ProfileFile(path)); }
  bool Save(const DialScanSettings& s) const {
    ProfileFile file(path);
    return SaveDialScan(file, s);
  }
  // The panel's start-up from a file holding `lines`, and its close.
  void StartPanelWith(const std::string& lines) {
    Write(lines);
    LoadPanelSettings(panel, ProfileFile(path));
  }
  // Destroy runs before the save, so the settings are read from a panel that is already destroyed:
  // its values have to outlive Destroy. The result is that of the save, which tests of a usable
  // file assert.
  bool ClosePanel() {
    panel.Destroy();
    ProfileFile file(path);
    return SavePanelSettings(panel, file);
  }
  // The fallback "<missing>" tells a key that is absent from one stored with an empty value, which
  // gives "".
  std::string Stored(const std::string& key) const {
    return ProfileFile(path).GetString(kDialScanSection, key, "<missing>");
  }
  // The lines of the file as saved, without the section header.
  std::vector<std::string> SavedLines() const {
    std::vector<std::string> lines;
    std::string text = ReadFile(path), line;
    // A line counts only once its line feed is reached, so text after the last line feed is not
    // returned. Only the "[DialScan]" header is dropped; another section's header would stay in
    // the result.
    for (char c : text) {
      if (c == '\r') continue;  // files made on Windows end their lines CR LF
      if (c != '\n') {
        line += c;
      } else {
        if (line != "[DialScan]") lines.push_back(line);
        line.clear();
      }
    }
    return lines;
  }

  // Declaration order matters from here on: `path` is made from `folder`, `buttons` refers to
  // `request` and `panel` to `timers`, so each must be built after what it uses.
  ScratchFolder folder;
  std::string path = folder.File("tavro.ini");
  RecordingModeRequest request;
  // These buttons are separate from the panel's own. They report to `request`, which lets a test
  // see the list of modes asked for and not just the last one.
  CModeButtons buttons{request};
  testing::FakeTimers timers;
  RigLinkState state;
  CMyProjectDlg panel{timers};
};

// Nothing is written before the load, so the file does not exist yet. The first half reads the
// defaults off the panel and its link, the second closes the panel and compares the whole new
// file.
TEST_F(DialScanFileTest, MissingFileStartsThePanelOnDefaultsAndSavesEveryKeyInOrder) {
  LoadPanelSettings(panel, ProfileFile(path));
  EXPECT_EQ(panel.DisplayText(), "    7.000000");
  // Frequencies are counted in units of 10 Hz: 7.000000 MHz is 700000.
  EXPECT_EQ(panel.PanelFreq(), 700000);
  // Row 1 is the 100 Hz step, so the Dial step below is 10 units of 10 Hz.
  for (int c = 0; c < kStepColumns; ++c) EXPECT_EQ(panel.Steps().SelectedRow(static_cast<StepColumn>(c)), 1);
  EXPECT_EQ(panel.Step10Hz(StepSource::Dial), 10);
  for (int row = 0; row < kStepRows; ++row) EXPECT_EQ(panel.Steps().Angle(row), 36);
  EXPECT_THAT((std::array{panel.Steps().Interval(0), panel.Steps().Interval(1), panel.Steps().Interval(2), panel.Steps().Interval(3),
                          panel.Steps().Interval(4)}),
              ElementsAre(5, 50, 100, 500, 500));
  EXPECT_TRUE(panel.WheelOn());
  EXPECT_TRUE(panel.LogSsbAsLsbUsb());
  EXPECT_FALSE(panel.FollowOutsideChecked());
  const MemoryScanControls& scan = panel.MemoryScan();
  EXPECT_EQ(scan.bandWaitText, "3.0");
  EXPECT_FALSE(scan.bandWait);
  EXPECT_FALSE(scan.all);
  EXPECT_FALSE(scan.continuous);
  EXPECT_THAT(scan.ticked, Each(false));
  EXPECT_THAT(scan.captions, Each(""));
  for (int i = 0; i < kModeButtonCount; ++i) {
    EXPECT_EQ(panel.ModeButtons().Caption(i), "");
    EXPECT_FALSE(panel.ModeButtons().Lit(i));
  }
  EXPECT_EQ(state.currentMode, "");

  ASSERT_TRUE(ClosePanel());
  // The list is compared element by element, so a key that is added, dropped or moved fails the
  // test. The display and the M captions are stored in quotes, the band timer and the mode names
  // without. SW and M keys count from 0; Angle, Int and MODE_BTN_STR count from 1.
  std::vector<std::string> expected = {"FDisp=\"    7.000000\""};
  for (int i = 0; i < 10; ++i) expected.push_back("SW" + std::to_string(i) + "=0");
  expected.insert(expected.end(), {"SW_ALL=0", "BandTimerON=0", "BandTimer=3.0"});
  for (int i = 0; i < 10; ++i) expected.push_back("M" + std::to_string(i) + "=\"\"");
  expected.insert(expected.end(), {"Continue=0", "Outside=0", "SEL=1", "LR=1", "Wh=1", "Sc=1", "Wheel=1",
                                   "Angle1=36", "Angle2=36", "Angle3=36", "Angle4=36", "Angle5=36",
                                   "Int1=5", "Int2=50", "Int3=100", "Int4=500", "Int5=500", "USBLSB=1"});
  for (int i = 1; i <= 8; ++i) expected.push_back("MODE_BTN_STR" + std::to_string(i) + "=");
  // No button is lit here, yet the key is written as 0, not as -1 or an empty value.
  expected.push_back("MODE_BTN_SEL=0");
  EXPECT_THAT(SavedLines(), ElementsAreArray(expected));
}

TEST_F(DialScanFileTest, EveryKeySurvivesACloseAndStart) {
  // The angles, intervals, step rows and switches all differ from their defaults, so a key that is
  // not saved or not read shows up as a default. 1 and 3600, and 1 and 10000, are the ends of the
  // angle and interval ranges and must pass unchanged.
  DialScanSettings s;
  s.panel.display = "   14.074000";
  s.panel.followOutside = true;
  s.panel.angle = {1, 20, 300, 3600, 7};
  s.panel.interval = {1, 2, 3, 10000, 9};
  s.panel.stepRow = {0, 2, 3, 4};
  s.panel.wheel = false;
  s.panel.logSsbAsLsbUsb = false;
  s.memoryScan.ticked = {true, false, true, false, false, false, false, false, false, true};
  s.memoryScan.all = true;
  s.memoryScan.bandWait = true;
  s.memoryScan.bandWaitText = "12.5";
  s.memoryScan.captions[0] = "7.074000 USB";
  s.memoryScan.captions[9] = "  1.910000";
  s.memoryScan.continuous = true;
  s.modeCaptions = {"USB", "LSB", "CW", "FM", "USB2", "", "RTTY", "FT8"};
  // The position counts from 0, so 6 is the seventh caption, "RTTY", which the start-up below asks
  // of the link.
  s.modeButtonSel = 6;
  ASSERT_TRUE(Save(s));
  const auto saved = SavedLines();  // quotes keep the blanks
  EXPECT_NE(std::find(saved.begin(), saved.end(), "FDisp=\"   14.074000\""), saved.end());

  // The second trip leads through the panel: file to panel, panel back to file, then file to
  // settings. A value the panel failed to take over or give back would be lost here even though
  // the first save was right.
  LoadPanelSettings(panel, ProfileFile(path));
  EXPECT_EQ(panel.PanelFreq(), 1407400);
  EXPECT_EQ(state.currentMode, "RTTY");
  ASSERT_TRUE(ClosePanel());
  const DialScanSettings back = Load();
  EXPECT_EQ(back.panel.display, s.panel.display);
  EXPECT_TRUE(back.panel.followOutside);
  EXPECT_EQ(back.panel.angle, s.panel.angle);
  EXPECT_EQ(back.panel.interval, s.panel.interval);
  EXPECT_EQ(back.panel.stepRow, s.panel.stepRow);
  EXPECT_FALSE(back.panel.wheel);
  EXPECT_FALSE(back.panel.logSsbAsLsbUsb);
  EXPECT_EQ(back.memoryScan.ticked, s.memoryScan.ticked);
  EXPECT_TRUE(back.memoryScan.all);
  EXPECT_TRUE(back.memoryScan.bandWait);
  EXPECT_EQ(back.memoryScan.bandWaitText, "12.5");
  EXPECT_EQ(back.memoryScan.captions, s.memoryScan.captions);
  EXPECT_TRUE(back.memoryScan.continuous);
  EXPECT_EQ(back.modeCaptions, s.modeCaptions);
  EXPECT_EQ(back.modeButtonSel, 6);
}

// Shared by the band timer and caption suites. `name` becomes the end of the test's name, so
// GoogleTest allows only letters, digits and underscores in it and no two alike within a suite.
struct TextCase {
  const char* name;
  std::string stored;  // the value as it stands in the file
  std::string loaded;
};

class BandTimerOnLoad : public DialScanFileTest, public ::testing::WithParamInterface<TextCase> {};

// The range is 0 to 60 seconds. A value that rounds to an end becomes that end: 0.4 gives "0.0"
// and 59.5 gives "60.0", while 0.5 rounds to 1 and stays "0.5". Text that is no number, or an
// empty value, gives "0.0" and not the default "3.0", which is for a missing key.
TEST_P(BandTimerOnLoad, IsHeldToTheWaitsRange) {
  EXPECT_EQ(LoadWith("BandTimer=" + GetParam().stored + "\n").memoryScan.bandWaitText, GetParam().loaded);
}

// A 1 with 400 zeros is beyond the largest double, about 1.8e308, and must still end at 60.0. The
// text "nan" needs its own case because number parsers such as strtod accept it, and a NaN passes
// through plain comparisons with the limits.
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

// All quotes at either end come off, even when their numbers differ: three in front and two behind
// leave "  7.1". Blanks inside the quotes are kept, blanks around an unquoted value are not, and a
// quote in the middle stays.
TEST_P(CaptionOnLoad, LosesEveryEnclosingQuote) {
  const DialScanSettings s = LoadWith("M4=" + GetParam().stored + "\n");
  EXPECT_EQ(s.memoryScan.captions[4], GetParam().loaded);
}

INSTANTIATE_TEST_SUITE_P(Cases, CaptionOnLoad,
                         ::testing::Values(TextCase{"OnePair", "\"    7.012340\"", "    7.012340"},
                                           TextCase{"PiledUp", "\"\"\"  7.1\"\"", "  7.1"},
                                           TextCase{"Unquoted", "  3.5  ", "3.5"},
                                           TextCase{"OnlyQuotes", "\"\"\"\"", ""},
                                           TextCase{"QuotesInsideStay", "\"a\"b\"", "a\"b"}),
                         [](const auto& info) { return std::string(info.param.name); });

// `row` is the row the panel selects and `saved` the number written back at close. They show that
// an odd value is not kept: 7 selects row 4 and is saved as 4.
struct StepCase {
  const char* name;
  std::string stored;
  int row;
  int saved;
};

class StepKeys : public DialScanFileTest, public ::testing::WithParamInterface<StepCase> {};

// All four step keys get the same value, so one case checks each column both at start and at
// close. A number outside the table picks the last row, 1 MHz, but text that is no number picks
// the default row 1.
TEST_P(StepKeys, SelectARowAtStartAndAreSavedByTheirRow) {
  const StepCase& c = GetParam();
  StartPanelWith("SEL=" + c.stored + "\nLR=" + c.stored + "\nWh=" + c.stored + "\nSc=" + c.stored + "\n");
  for (int column = 0; column < kStepColumns; ++column)
    EXPECT_EQ(panel.Steps().SelectedRow(static_cast<StepColumn>(column)), c.row);
  // The selected row has to reach the step used for tuning as well: row 3 must give the Dial the
  // table's 2000, which is 20 kHz.
  EXPECT_EQ(panel.Step10Hz(StepSource::Dial), kStepRowTable[static_cast<std::size_t>(c.row)].step10Hz);
  ASSERT_TRUE(ClosePanel());
  for (const char* key : {"SEL", "LR", "Wh", "Sc"}) EXPECT_EQ(Stored(key), std::to_string(c.saved)) << key;
}

INSTANTIATE_TEST_SUITE_P(Cases, StepKeys,
                         ::testing::Values(StepCase{"TenHertz", "0", 0, 0}, StepCase{"TwentyKilohertz", "3", 3, 3},
                                           StepCase{"OneMegahertz", "4", 4, 4},
                                           StepCase{"SevenIsOneMegahertz", "7", 4, 4},
                                           StepCase{"NegativeIsOneMegahertz", "-1", 4, 4},
                                           StepCase{"NotANumberIsTheDefault", "abc", 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Keys count from 1 and rows from 0, so Angle3 is Angle(2) and Int4 is Interval(3). Angles are
// held to 1 to 3600 and intervals to 1 to 10000. The close writes the held values, so the file is
// corrected: 5000 becomes 3600 and -7 becomes 1.
TEST_F(DialScanFileTest, AnglesAndIntervalsAreHeldToTheirLimitsAtStart) {
  StartPanelWith("Angle3=0\nAngle5=5000\nInt1=-7\nInt4=20000\n");
  EXPECT_EQ(panel.Steps().Angle(2), 1);
  EXPECT_EQ(panel.Steps().Interval(3), 10000);
  ASSERT_TRUE(ClosePanel());
  EXPECT_EQ(Stored("Angle3"), "1");
  EXPECT_EQ(Stored("Angle5"), "3600");
  EXPECT_EQ(Stored("Int1"), "1");
  EXPECT_EQ(Stored("Int4"), "10000");
}

// `freq10Hz` is the expected panel frequency in units of 10 Hz, so 7.012340 MHz is 701234.
struct FreqCase {
  const char* name;
  std::string stored;
  std::int64_t freq10Hz;
};

class DisplayOnLoad : public DialScanFileTest, public ::testing::WithParamInterface<FreqCase> {};

// A half goes to the even neighbour: 7.000005 MHz is 700000.5 units and gives 700000, 7.000015 MHz
// is 700001.5 and gives 700002. An unreadable, infinite or negative value gives 0 and not the
// default 7 MHz, while a finite one above the range stops at 20000 MHz.
TEST_P(DisplayOnLoad, SetsThePanelFrequencyToTheNearestTenHertz) {
  StartPanelWith("FDisp=" + GetParam().stored + "\n");
  EXPECT_EQ(panel.PanelFreq(), GetParam().freq10Hz);
  // Shown as the panel holds it, whatever the file held, so junk is not saved back.
  EXPECT_EQ(panel.DisplayText(), FrequencyDisplayText(GetParam().freq10Hz));
  EXPECT_EQ(state.currentFreq, "");  // and not asked of the rigs
}

// In the last case 100000 blanks stand before the number and two bytes outside ASCII behind it.
// Neither keeps the number from being read, unlike in a caption, where such text is dropped whole.
INSTANTIATE_TEST_SUITE_P(Cases, DisplayOnLoad,
                         ::testing::Values(FreqCase{"DisplayForm", "\"    7.012340\"", 701234},
                                           FreqCase{"PiledUpQuotes", "\"\"\"  7.1\"\"", 710000},
                                           FreqCase{"HalfGoesToEvenDown", "7.000005", 700000},
                                           FreqCase{"HalfGoesToEvenUp", "7.000015", 700002},
                                           FreqCase{"NotANumber", "abc", 0},
                                           FreqCase{"NotANumberSpelledAsOne", "nan", 0},
                                           FreqCase{"Infinite", "inf", 0},
                                           FreqCase{"Empty", "\"\"", 0},
                                           FreqCase{"Negative", "-5.000000", 0},
                                           FreqCase{"AboveTheRange", "99999.000000", 2'000'000'000},
                                           FreqCase{"LongAndNotAscii", "\"" + std::string(100000, ' ') +
                                                                           "7.012340\xff\xfe\"", 701234}),
                         [](const auto& info) { return std::string(info.param.name); });

// MODE_BTN_SEL counts from 0 but the MODE_BTN_STR keys count from 1, so SEL=1 means the caption in
// STR2, "LSB".
TEST_F(DialScanFileTest, StoredLitModeButtonIsRequestedAtStart) {
  StartPanelWith("MODE_BTN_STR1=USB\nMODE_BTN_STR2=LSB\nMODE_BTN_STR3=XYZ\nMODE_BTN_SEL=1\n");
  const CModeButtons& b = panel.ModeButtons();
  EXPECT_EQ(b.Caption(0), "USB");
  EXPECT_EQ(b.Caption(2), "");  // not a mode any rig knows: the button is free
  EXPECT_TRUE(b.Lit(1));
  EXPECT_EQ(b.SelectedMode(), 1);
  EXPECT_EQ(state.currentMode, "LSB");
}

// `requests` lists the modes asked for during the restore, in order; `selected` is the position
// afterwards, -1 when none is.
struct SelCase {
  const char* name;
  std::string lines;
  std::vector<std::string> requests;
  int selected;
};

class ModeButtonSelOnLoad : public DialScanFileTest, public ::testing::WithParamInterface<SelCase> {};

// Positions 0 and 7 have names and the rest are free. A missing or unreadable MODE_BTN_SEL falls
// back to position 0 and asks for USB. A readable number that is out of range or points at a free
// button selects nothing and asks for nothing.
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

// SEL=5 points at a button without a name, so nothing is lit and the close writes 0. At the next
// start that 0 is an ordinary position: button 0 has the name "CW", so it is lit and its mode
// requested.
TEST_F(DialScanFileTest, NothingLitIsSavedAsZeroAndSelectsTheFirstNamedButtonNextTime) {
  StartPanelWith("MODE_BTN_STR1=CW\nMODE_BTN_STR2=USB\nMODE_BTN_SEL=5\n");
  EXPECT_EQ(state.currentMode, "");
  ASSERT_TRUE(ClosePanel());
  EXPECT_EQ(Stored("MODE_BTN_SEL"), "0");

  // The second panel gets a link state of its own, so "CW" found there can only come from its own
  // start.
  RigLinkState nextState;
  CMyProjectDlg next(timers);
  next.AttachLink(&nextState);
  LoadPanelSettings(next, ProfileFile(path));
  EXPECT_TRUE(next.ModeButtons().Lit(0));
  EXPECT_EQ(nextState.currentMode, "CW");
}

// The eight captions start empty, so USB, CW and FM take positions 0, 1 and 2 in the order they
// arrive. FM is stored under STR3 and its position as 2, since one key counts from 1 and the other
// from 0.
TEST_F(DialScanFileTest, ModesFromTheRigLinkAreSavedWithTheHighestLitPosition) {
  LoadPanelSettings(panel, ProfileFile(path));
  for (const char* mode : {"USB", "CW", "FM"}) {
    panel.ShowRigState("", mode);
    panel.ShowMode(mode);
  }
  ASSERT_TRUE(ClosePanel());
  EXPECT_EQ(Stored("MODE_BTN_SEL"), "2");
  EXPECT_EQ(Stored("MODE_BTN_STR3"), "FM");
  EXPECT_EQ(Stored("MODE_BTN_STR4"), "");
}

// Wheel and USBLSB are on by default, so their cases tell a default from a plain 0. Continue holds
// a number too large for a 32-bit int; it counts as damaged and gives off, not on as another
// nonzero number might.
TEST_F(DialScanFileTest, DamagedValuesTakeTheirDefaults) {
  const DialScanSettings s = LoadWith(
      "SW3=abc\nSW_ALL=\nWheel=x1\nUSBLSB=\nOutside=yes\nAngle2=twelve\nInt3=\nContinue=99999999999999\n");
  EXPECT_FALSE(s.memoryScan.ticked[3]);
  EXPECT_FALSE(s.memoryScan.all);
  EXPECT_TRUE(s.panel.wheel);
  EXPECT_TRUE(s.panel.logSsbAsLsbUsb);
  EXPECT_FALSE(s.panel.followOutside);
  EXPECT_EQ(s.panel.angle[1], 36);
  EXPECT_EQ(s.panel.interval[2], 100);
  EXPECT_FALSE(s.memoryScan.continuous);
}

TEST_F(DialScanFileTest, OverlongForeignOrUnknownTextsAreNotCarriedFromRunToRun) {
  const std::string longName(5000, 'U');
  // The number in the middle is readable, but the text is 6008 characters long, so the caption is
  // dropped whole and not shortened.
  const std::string longCaption = std::string(3000, ' ') + "7.012340" + std::string(3000, '0');
  // Each key is spoilt in its own way: STR2 and M1 by length, STR4 and M2 by a byte outside ASCII,
  // STR3 by quoted blanks. M3 is a plain unquoted caption for comparison. BandTimer starts with a
  // number, so its 5 is used and the tail ignored.
  StartPanelWith("MODE_BTN_STR2=" + longName + "\nMODE_BTN_STR3=\" CW-R \"\nMODE_BTN_STR4=FT8\xff\nM1=\"" +
                 longCaption + "\"\nM2=\"    7.074000\xe9\"\nM3=    7.074000\nBandTimer=5" + std::string(100000, 'x') +
                 "\nMODE_BTN_SEL=1\n");
  EXPECT_EQ(panel.MemoryScan().captions[1], "");
  EXPECT_EQ(panel.MemoryScan().captions[2], "");
  EXPECT_EQ(panel.MemoryScan().captions[3], "7.074000");
  EXPECT_EQ(panel.MemoryScan().bandWaitText, "5.0");
  // The lit position has no name left: nothing is asked of the rigs.
  EXPECT_EQ(state.currentMode, "");
  EXPECT_EQ(panel.ModeButtons().Caption(1), "");
  EXPECT_EQ(panel.ModeButtons().Caption(2), "CW-R");  // a name's quoted blanks do not stay
  EXPECT_EQ(panel.ModeButtons().Caption(3), "");
  ASSERT_TRUE(ClosePanel());
  // Reading the file again after the close shows that the dropped texts are gone from it too, so
  // the next start does not meet them.
  const DialScanSettings back = Load();
  EXPECT_EQ(back.memoryScan.captions[1], "");
  EXPECT_EQ(back.modeCaptions[1], "");
  EXPECT_EQ(back.modeCaptions[2], "CW-R");
}

// For a repeated key the first line wins, both when loading and in the saved file. Keys are
// compared without regard to case, so m5 is a duplicate of M5 and its 14.074000 disappears.
TEST_F(DialScanFileTest, ASaveThatCannotHoldAValueFailsAndOnlyTheFirstOfDuplicateKeysRemains) {
  StartPanelWith("SEL=3\nSEL=0\nM5=\"    7.074000\"\nm5=\"   14.074000\"\n");
  EXPECT_EQ(panel.Steps().SelectedRow(StepColumn::Dial), 3);
  EXPECT_EQ(panel.MemoryScan().captions[5], "    7.074000");
  ASSERT_TRUE(ClosePanel());
  const std::string saved = ReadFile(path);
  EXPECT_NE(saved.find("\nSEL=3"), std::string::npos);
  // The leading line feed is needed: the file also holds MODE_BTN_SEL=0, which a search for
  // "SEL=0" alone would find.
  EXPECT_EQ(saved.find("\nSEL=0"), std::string::npos);
  EXPECT_EQ(saved.find("14.074000"), std::string::npos);

  // A carriage return no line of the file can hold: the save says it failed.
  DialScanSettings settings = Load();
  settings.memoryScan.captions[0] = "7.0\r74";
  EXPECT_FALSE(Save(settings));
}

TEST_F(DialScanFileTest, UnusableFileIsLeftAlone) {
  // The zero byte is appended as a char because a string built from a literal would end at it.
  const std::string binary = std::string("[DialScan]\nSEL=3\n") + '\0' + "junk";
  WriteFile(path, binary);
  LoadPanelSettings(panel, ProfileFile(path));
  // SEL=3 stands before the zero byte and is still not used: the file is refused as a whole and
  // not read up to the damage.
  EXPECT_EQ(panel.Steps().SelectedRow(StepColumn::Dial), 1);  // runs on the defaults
  // The save has to refuse the file as well. Writing the defaults over it would destroy what the
  // user might still recover, so its bytes are compared below.
  EXPECT_FALSE(ClosePanel());
  EXPECT_EQ(ReadFile(path), binary);
}

// FDisp is rewritten in its own place with the same text, and the keys the file lacked go in after
// the existing lines, so the old content remains the exact beginning of the new.
TEST_F(DialScanFileTest, OtherSectionsAndLinesSurviveTheSave) {
  WriteFile(path, "; comment\n[Window]\nLeft=10\n[DialScan]\nFDisp=\"   21.074000\"\nUnknown=keep\n");
  LoadPanelSettings(panel, ProfileFile(path));
  ASSERT_TRUE(ClosePanel());
  const std::string text = ReadFile(path);
  // rfind with position 0 tries only the start of the text, so this is a test for a prefix.
  EXPECT_EQ(text.rfind("; comment\n[Window]\nLeft=10\n[DialScan]\nFDisp=\"   21.074000\"\nUnknown=keep\n", 0), 0u)
      << text;
}

}  // namespace
}  // namespace tavro
