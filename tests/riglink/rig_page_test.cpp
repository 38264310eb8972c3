// The rig-control page's logic: settings load and save, the check-box rules, row enabling and the
// lifetime of ports and poll timer. Fake rigs stand behind the port slots; the dialects are real.

#include "riglink/rig_page.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>

#include "support/fake_rig_ports.h"
#include "support/fakes.h"
#include "support/memory_profile.h"

namespace tavro {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::MemoryProfile;

// Swallows the title text. The page needs a title sink by reference, and the tests here check the
// page's state, rows and fakes, not the title.
class NullTitle final : public ITitleSink {
 public:
  void ShowModeAndFrequency(const std::string&, const std::string&) override {}
};

// Builds the page on fakes and loads nothing by itself, so a test can first fill profile and
// failOpen and then call Start. Edits follow the pattern a window would: write the new value into
// the row or settings, then call the matching handler, which reads it from there.
class RigPageTest : public ::testing::Test {
 protected:
  RigPageTest() {
    // Only the number of notifications is kept. Tests compare it with an earlier value or a lower
    // bound, so the page may notify more than once for one action.
    page.SetChangeListener([this] { ++changes; });
  }

  void Start() { page.Initialize(profile); }
  // The poll timer fires, and the tick it starts runs out its pauses.
  void Tick() {
    timers.Fire(kPollTimerId);
    // One tick can span several pauses, each ended by another firing of the pause timer. The limit
    // of 100 keeps a cycle that rearms its pause forever from hanging the test run.
    for (int guard = 0; guard < 100 && timers.IsRunning(kPauseTimerId); ++guard) timers.Fire(kPauseTimerId);
  }
  std::string Saved(const std::string& section, const std::string& key) const {
    // The marker tells a key that was never written from one written empty: Hamlog/Folder is saved
    // as an empty text by default, while a key the page does not save reads as <missing>.
    return saved.GetString(section, key, "<missing>");
  }

  MemoryProfile profile;
  // Kept apart from the profile that is loaded, so a value found here was written by the page and
  // is not left over from the input.
  MemoryProfile saved;
  testing::FakeClock clock;
  testing::FakeTimers timers;
  testing::FakeReadableWatch watch;
  testing::RecordingMessageBox messages;
  IdlePanelLink panel;
  AbsentHamlogLink hamlog;
  NullTitle title;
  // Copied into the fake ports when the page asks for them, so it must be set before Start;
  // changing it later has no effect on ports already made.
  std::array<bool, kSlotCount> failOpen{};
  // Borrowed: the page owns the ports. It is null until the page has called the factory below, so
  // tests touch it only after Start.
  testing::FakeRigPorts* ports = nullptr;
  int changes = 0;
  // Must stay the last member. It holds references to the fakes above, so they have to be
  // constructed before it and destroyed after it; its destructor still stops a running timer
  // through them.
  CForm1Dlg page{RigPageServices{
      messages, clock, timers, panel, hamlog, title,
      [this](std::array<RigRow, kRigCount>&, const IProfile&) {
        auto p = std::make_unique<testing::FakeRigPorts>();
        p->failOpen = failOpen;
        // The pointer has to be taken before ownership moves to the page with the return.
        ports = p.get();
        return p;
      },
      {},
      &watch}};
};

// Every key the page saves, in the order it saves them.
std::vector<std::pair<std::string, std::string>> SavedKeyOrder() {
  // The list has 53 entries: 14 here, 12 for each of the three rigs and 3 for the external port.
  // The offsets sit in a section of their own with the rig number in the key, so Val1 belongs to
  // row 0. A setting added to the page must be added here at the place where it is saved, because
  // the order is compared too.
  std::vector<std::pair<std::string, std::string>> keys = {
      {"Hamlog", "Use"},   {"Hamlog", "Read"},    {"Hamlog", "ModeOff"}, {"Hamlog", "Folder"},
      {"KMWpc", "Use"},    {"DualCIV", "Use"},    {"DualCIV", "FILnum"}, {"DualCIV", "VCOMUse"},
      {"Offset", "Use1"},  {"Offset", "Use2"},    {"Offset", "Use3"},    {"Offset", "Val1"},
      {"Offset", "Val2"},  {"Offset", "Val3"}};
  for (const char* rig : {"Rig1", "Rig2", "Rig3"})
    for (const char* key : {"Use", "Read", "Maker", "Com", "Bps", "RigID", "PcID", "Fketa", "DtrRts", "TRXsend",
                            "DataMode", "NetPollMs"})
      keys.emplace_back(rig, key);
  for (const char* key : {"ExtID", "Com", "Use"}) keys.emplace_back("Ext_IF", key);
  return keys;
}

TEST_F(RigPageTest, FreshFileGivesTheDefaultsAndSavesEveryKeyInOrder) {
  Start();
  for (int r = 0; r < kRigCount; ++r) {
    const RigRow& row = page.Row(r);
    EXPECT_FALSE(row.use);
    EXPECT_FALSE(row.read);
    EXPECT_EQ(row.kind, kKindIcom);
    EXPECT_EQ(row.com, 0);
    // Speed is an index into the list of rates, not a rate; index 2 opens a port at 19200 baud.
    EXPECT_EQ(row.speed, 2);
    EXPECT_EQ(row.rigId, "6E");
    EXPECT_EQ(row.pcId, "50");
    EXPECT_EQ(row.digits, "9");
    EXPECT_TRUE(row.dtrRts);
    EXPECT_TRUE(row.trxSend);
    EXPECT_FALSE(row.offsetOn);
    EXPECT_EQ(row.offsetMHz, "0");
    EXPECT_EQ(row.dataMode, kIcomData1A06);  // suits the IC-7300 family
  }
  EXPECT_FALSE(page.Hamlog().use || page.Hamlog().read || page.Hamlog().modeOff || page.Hamlog().kmwpc);
  EXPECT_EQ(page.ExtIf().com, 20);
  EXPECT_EQ(page.ExtIf().extId, "E0");
  EXPECT_FALSE(timers.IsRunning(kPollTimerId));
  EXPECT_FALSE(page.State().pageBusy);

  page.Destroy(saved);
  EXPECT_THAT(saved.writeOrder, ElementsAreArray(SavedKeyOrder()));
  // A sample of the saved texts, to pin their form: switches are written as 1 or 0 and choices as
  // their index. The order check above already covers that every key is present.
  const std::map<std::string, std::string> expected = {
      {"Rig1/Maker", "0"}, {"Rig2/Bps", "2"},     {"Rig3/RigID", "6E"}, {"Rig3/PcID", "50"},
      {"Rig1/Fketa", "9"}, {"Rig2/DtrRts", "1"},  {"Rig3/TRXsend", "1"}, {"Offset/Val2", "0"},
      {"Rig2/DataMode", "1"}, {"Ext_IF/Com", "20"}, {"Ext_IF/ExtID", "E0"}, {"Hamlog/Folder", ""}, {"DualCIV/FILnum", "0"}};
  for (const auto& [path, value] : expected) {
    // Splits at the slash, so "Rig1/Maker" gives section Rig1 and key Maker.
    const auto slash = path.find('/');
    EXPECT_EQ(Saved(path.substr(0, slash), path.substr(slash + 1)), value) << path;
  }
}

// A key loaded under one name and saved under another would lose the setting at every start.
TEST_F(RigPageTest, LoadReadsExactlyTheKeysItSavesInTheSameOrder) {
  Start();
  page.Destroy(saved);
  std::vector<std::pair<std::string, std::string>> read;
  for (const auto& key : profile.readOrder) {
    // The Ports section maps COM names to devices. The page reads it but does not save it, so it
    // has no partner in the saved order and is left out of the comparison.
    if (key.first != "Ports") read.push_back(key);
  }
  EXPECT_THAT(read, ElementsAreArray(SavedKeyOrder()));
  EXPECT_THAT(saved.writeOrder, ElementsAreArray(SavedKeyOrder()));
}

TEST_F(RigPageTest, LoadSaveRoundTripKeepsEveryKey) {
  const std::vector<std::pair<std::string, std::string>> keys = SavedKeyOrder();
  // The values must be ones the page can keep unchanged. Only Rig 1 has Read set, since loading
  // leaves at most one rig reading, and DualCIV/VCOMUse agrees with Ext_IF/Use because both are
  // saved from the one external port state. Numbers stay inside their ranges, for example Com 49,
  // the highest index that is kept.
  const std::map<std::string, std::string> values = {
      {"Hamlog/Use", "1"},     {"Hamlog/Read", "1"},     {"Hamlog/ModeOff", "1"},
      {"Hamlog/Folder", "C:\\Hamlog"},                   {"KMWpc/Use", "1"},
      {"DualCIV/Use", "1"},    {"DualCIV/FILnum", "2"},  {"DualCIV/VCOMUse", "1"},
      {"Offset/Use1", "1"},    {"Offset/Use2", "0"},     {"Offset/Use3", "1"},
      {"Offset/Val1", "116"},  {"Offset/Val2", "-0.6"},  {"Offset/Val3", "430"},
      {"Rig1/Use", "1"},       {"Rig1/Read", "1"},       {"Rig1/Maker", "3"},  {"Rig1/Com", "49"},
      {"Rig1/Bps", "5"},       {"Rig1/RigID", "94"},     {"Rig1/PcID", "E0"},  {"Rig1/Fketa", "8"},
      {"Rig1/DtrRts", "0"},    {"Rig1/TRXsend", "0"},    {"Rig1/DataMode", "0"},  {"Rig1/NetPollMs", "250"},
      {"Rig2/NetPollMs", "100"}, {"Rig3/NetPollMs", "40"},   {"Rig2/Use", "0"},    {"Rig2/Read", "0"},
      {"Rig2/Maker", "1"},     {"Rig2/Com", "3"},        {"Rig2/Bps", "0"},    {"Rig2/RigID", "A4"},
      {"Rig2/PcID", "51"},     {"Rig2/Fketa", "10"},     {"Rig2/DtrRts", "1"}, {"Rig2/TRXsend", "1"}, {"Rig2/DataMode", "2"},
      {"Rig3/Use", "1"},       {"Rig3/Read", "0"},       {"Rig3/Maker", "2"},  {"Rig3/Com", "7"},
      {"Rig3/Bps", "1"},       {"Rig3/RigID", "00"},     {"Rig3/PcID", "FF"},  {"Rig3/Fketa", "7"},
      {"Rig3/DtrRts", "0"},    {"Rig3/TRXsend", "0"},    {"Rig3/DataMode", "1"},  {"Ext_IF/ExtID", "E2"}, {"Ext_IF/Com", "4"},
      {"Ext_IF/Use", "1"}};
  // A key added to the order without a value here stops the test with a clear count mismatch,
  // before the lookup below would throw.
  ASSERT_EQ(values.size(), keys.size());
  for (const auto& [section, key] : keys) profile.Set(section, key, values.at(section + "/" + key));

  Start();
  // Rigs 1 and 3 must really open: a failed open clears the row's use, and their Use keys would
  // then come back as 0.
  EXPECT_TRUE(ports->IsOpen(0));
  EXPECT_TRUE(ports->IsOpen(2));
  page.Destroy(saved);

  for (const auto& [section, key] : keys)
    EXPECT_EQ(Saved(section, key), values.at(section + "/" + key)) << section << "/" << key;
}

// A bad data mode falls back to the default, unlike a bad maker or port, which selects nothing. So
// 7 and -1 both load as kIcomData1A06 and are saved as 1, while 0 is a real choice and is kept.
// Setting mode 9 on row 1 is ignored, which leaves its saved value at 1.
TEST_F(RigPageTest, DataModeOutsideItsChoicesLoadsAsTheDefaultAndIsSetFromTheMenu) {
  profile.Set("Rig1", "DataMode", "7");
  profile.Set("Rig2", "DataMode", "-1");
  profile.Set("Rig3", "DataMode", "0");
  Start();
  EXPECT_EQ(page.Row(0).dataMode, kIcomData1A06);
  EXPECT_EQ(page.Row(1).dataMode, kIcomData1A06);
  EXPECT_EQ(page.Row(2).dataMode, kIcomDataNone);
  page.SetDataMode(2, kIcomData26);
  page.SetDataMode(1, 9);  // no such choice
  page.Destroy(saved);
  EXPECT_EQ(Saved("Rig1", "DataMode"), "1");
  EXPECT_EQ(Saved("Rig2", "DataMode"), "1");
  EXPECT_EQ(Saved("Rig3", "DataMode"), "2");
}

// A null in inFile means the key is absent from the file, which is a different case from a stored
// "0".
struct ReadCase {
  const char* name;
  std::array<const char*, kRigCount> inFile;
  std::array<bool, kRigCount> loaded;
};

class ReadOnLoad : public RigPageTest, public ::testing::WithParamInterface<ReadCase> {};

// Reading is exclusive, and a file can still claim it for several rigs. With Rig 2 and Rig 3 both
// set to 1, the rows load as false, true, false: the first claim in rig order wins and the later
// ones are cleared.
TEST_P(ReadOnLoad, LowestNumberedRigKeepsIt) {
  // Sections are numbered from 1 and rows from 0, hence r + 1.
  for (int r = 0; r < kRigCount; ++r)
    if (GetParam().inFile[static_cast<std::size_t>(r)]) profile.Set("Rig" + std::to_string(r + 1), "Read", GetParam().inFile[static_cast<std::size_t>(r)]);
  Start();
  for (int r = 0; r < kRigCount; ++r) EXPECT_EQ(page.Row(r).read, GetParam().loaded[static_cast<std::size_t>(r)]) << r;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadOnLoad,
    ::testing::Values(ReadCase{"Rig2AndRig3", {nullptr, "1", "1"}, {false, true, false}},
                      ReadCase{"AllThree", {"1", "1", "1"}, {true, false, false}},
                      ReadCase{"Rig3Alone", {"0", nullptr, "1"}, {false, false, true}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ClampCase {
  const char* name;
  const char* section;
  const char* key;
  const char* inFile;
  const char* saved;
};

class OutOfRangeSetting : public RigPageTest, public ::testing::WithParamInterface<ClampCase> {};

// Loads one out-of-range value and saves at once, so the result shows what the page made of it on
// loading.
TEST_P(OutOfRangeSetting, LoadsAndSavesAsTheControlHoldsIt) {
  const ClampCase& c = GetParam();
  profile.Set(c.section, c.key, c.inFile);
  Start();
  page.Destroy(saved);
  EXPECT_EQ(Saved(c.section, c.key), c.saved);
}

// Two fallbacks are pinned here. The filter number returns to 0, with 3 still accepted, while
// maker, port and speed become -1, meaning no selection. Port indexes start at 0, so 50 would be
// COM51, one past the last choice.
INSTANTIATE_TEST_SUITE_P(
    Keys, OutOfRangeSetting,
    ::testing::Values(ClampCase{"FilterSevenBecomesZero", "DualCIV", "FILnum", "7", "0"},
                      ClampCase{"FilterNegativeBecomesZero", "DualCIV", "FILnum", "-1", "0"},
                      ClampCase{"FilterThreeKept", "DualCIV", "FILnum", "3", "3"},
                      ClampCase{"UnknownMakerSelectsNothing", "Rig2", "Maker", "9", "-1"},
                      ClampCase{"Com51SelectsNothing", "Rig1", "Com", "50", "-1"},
                      ClampCase{"SpeedBelowRange", "Rig3", "Bps", "-3", "-1"},
                      ClampCase{"ExternalComOutOfRange", "Ext_IF", "Com", "99", "-1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RigPageTest, FilterNumberIsZeroAfterLoadingSeven) {
  profile.Set("DualCIV", "FILnum", "7");
  Start();
  EXPECT_EQ(page.FilterNumber(), 0);
}

// The two sections disagree on purpose. Ext_IF/Use decides and DualCIV/VCOMUse is overwritten with
// it on saving, so the stored 1 turns into 0. A Mode key in Ext_IF has no influence on crossCable
// and is not written back.
TEST_F(RigPageTest, ExternalPortStateComesFromItsOwnSection) {
  profile.Set("DualCIV", "VCOMUse", "1");
  profile.Set("Ext_IF", "Use", "0");
  profile.Set("Ext_IF", "Mode", "1");
  Start();
  EXPECT_FALSE(page.ExtIf().use);
  EXPECT_FALSE(page.ExtIf().crossCable);
  // Slot 3 is the external port; slots 0 to 2 belong to the rigs.
  EXPECT_EQ(ports->opens[3], 0);
  page.Destroy(saved);
  EXPECT_EQ(Saved("DualCIV", "VCOMUse"), "0");
  EXPECT_EQ(Saved("Ext_IF", "Mode"), "<missing>");
}

// Spaces and tabs are cut from both ends of the addresses, digits and folder. The offset and the
// external ID are saved exactly as typed, so trimming all texts alike would break this test.
TEST_F(RigPageTest, TextsAreTrimmedWhereTheyAreSavedTrimmed) {
  Start();
  page.Row(0).rigId = " 94 ";
  page.Row(0).pcId = "\tE0";
  page.Row(0).digits = "8 ";
  page.Row(0).offsetMHz = " 116 ";
  page.Hamlog().folder = "  C:\\Hamlog\t";
  page.ExtIf().extId = " E1 ";
  page.Destroy(saved);
  EXPECT_EQ(Saved("Rig1", "RigID"), "94");
  EXPECT_EQ(Saved("Rig1", "PcID"), "E0");
  EXPECT_EQ(Saved("Rig1", "Fketa"), "8");
  EXPECT_EQ(Saved("Hamlog", "Folder"), "C:\\Hamlog");
  EXPECT_EQ(Saved("Offset", "Val1"), " 116 ");  // as typed
  EXPECT_EQ(Saved("Ext_IF", "ExtID"), " E1 ");
}

// A failed open at load clears use, which also unlocks the row so that the operator can pick
// another port. With no rig left in use the poll timer has no reason to run.
TEST_F(RigPageTest, RigThatCannotOpenAtLoadIsSavedAsNotInUse) {
  profile.Set("Rig2", "Use", "1");
  failOpen[1] = true;
  Start();
  EXPECT_FALSE(page.Row(1).use);
  EXPECT_TRUE(page.Enabling(1).com);
  EXPECT_FALSE(timers.IsRunning(kPollTimerId));
  EXPECT_GE(changes, 1);
  page.Destroy(saved);
  EXPECT_EQ(Saved("Rig2", "Use"), "0");
}

struct EnablingCase {
  const char* name;
  bool use;
  int kind;
  bool settingsEditable;
  bool idsEditable;
};

class RowEnablingRule : public RigPageTest, public ::testing::WithParamInterface<EnablingCase> {};

// Use locks the settings a port is opened with, while read, send and offset stay editable in every
// case. The two address boxes need both conditions: the row is out of use and its kind is ICOM.
TEST_P(RowEnablingRule, FollowsUseAndKind) {
  const EnablingCase& c = GetParam();
  Start();
  page.Row(2).kind = c.kind;
  page.Row(2).use = c.use;
  page.OnUseClicked(2);
  const RowEnabling& e = page.Enabling(2);
  for (bool v : {e.kind, e.com, e.speed, e.digits, e.dtrRts}) EXPECT_EQ(v, c.settingsEditable);
  EXPECT_EQ(e.rigId, c.idsEditable);
  EXPECT_EQ(e.pcId, c.idsEditable);
  for (bool v : {e.read, e.trxSend, e.offsetOn, e.offsetMHz}) EXPECT_TRUE(v);
  EXPECT_EQ(ports->IsOpen(2), c.use);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RowEnablingRule,
    ::testing::Values(EnablingCase{"IcomInUse", true, kKindIcom, false, false},
                      EnablingCase{"YaesuInUse", true, kKindYaesu3, false, false},
                      EnablingCase{"IcomOff", false, kKindIcom, true, true},
                      EnablingCase{"YaesuOff", false, kKindYaesu1, true, false},
                      EnablingCase{"KenwoodOffHasNoAddresses", false, kKindKenwood, true, false},
                      EnablingCase{"NoKindOff", false, kKindNone, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A Hamlib row has no serial line of its own, so speed, line signals, digits and addresses are
// locked even while the row is out of use. Kind and COM name stay open.
TEST_F(RigPageTest, NetworkRowChoosesOnlyItsComNameWhichMapsItsServer) {
  Start();
  page.Row(2).kind = kKindHamlib;
  page.OnKindChanged(2);
  const RowEnabling& e = page.Enabling(2);
  EXPECT_TRUE(e.kind);
  EXPECT_TRUE(e.com);
  for (bool v : {e.speed, e.dtrRts, e.digits, e.rigId, e.pcId}) EXPECT_FALSE(v);
}

TEST_F(RigPageTest, KindChangeUpdatesTheIdBoxes) {
  Start();
  page.Row(0).kind = kKindYaesu2;
  page.OnKindChanged(0);
  EXPECT_FALSE(page.Enabling(0).rigId);
  page.Row(0).kind = kKindIcom;
  page.OnKindChanged(0);
  EXPECT_TRUE(page.Enabling(0).pcId);
}

TEST_F(RigPageTest, UseClickOpensThePortAndRunsThePollTimer) {
  Start();
  page.Row(1).use = true;
  page.OnUseClicked(1);
  EXPECT_TRUE(ports->IsOpen(1));
  EXPECT_TRUE(timers.IsRunning(kPollTimerId));
  page.Row(1).use = false;
  page.OnUseClicked(1);
  EXPECT_FALSE(ports->IsOpen(1));
  EXPECT_FALSE(timers.IsRunning(kPollTimerId));
}

TEST_F(RigPageTest, FailedOpenOnClickClearsUseAndTellsTheView) {
  failOpen[0] = true;
  Start();
  // Taken after Start, so notifications from loading do not count as the answer to the click.
  const int before = changes;
  page.Row(0).use = true;
  page.OnUseClicked(0);
  EXPECT_FALSE(page.Row(0).use);
  EXPECT_TRUE(page.Enabling(0).kind);
  EXPECT_GT(changes, before);
}

class SwitchOff : public RigPageTest, public ::testing::WithParamInterface<int> {};

// Only Rig 1 forgets its last values, so it is brought up to date when it comes back.
TEST_P(SwitchOff, OnlyRigOneForgetsWhatItHad) {
  // The parameter is the row index, so 0 is Rig 1.
  const int rig = GetParam();
  const auto i = static_cast<std::size_t>(rig);
  Start();
  page.Row(rig).use = true;
  page.OnUseClicked(rig);
  // Filled in by hand after the port opens, as no tick runs here that would set them. The other
  // two rigs must still hold these values after being switched off.
  page.State().lastFreq[i] = "7.074000";
  page.State().lastMode[i] = "USB";
  page.Row(rig).use = false;
  page.OnUseClicked(rig);
  EXPECT_EQ(page.State().lastFreq[i].empty(), rig == 0);
  EXPECT_EQ(page.State().lastMode[i].empty(), rig == 0);
}

INSTANTIATE_TEST_SUITE_P(Rigs, SwitchOff, ::testing::Values(0, 1, 2));

TEST_F(RigPageTest, ReadClickIsExclusiveAndDropsTheHalfReceivedFrame) {
  profile.Set("Rig2", "Use", "1");
  profile.Set("Rig2", "Read", "1");
  profile.Set("Rig3", "Use", "1");
  Start();
  // The frame has no FD at its end, so the dialect has to keep the three bytes and wait for more.
  ports->rig.Feed(1, {0xFE, 0xFE, 0x00});  // a frame broken off
  Tick();
  ASSERT_EQ(page.Dialects()->RxCount(1), 3);

  // Choosing Rig 3 clears Rig 2's read flag and purges the port of the rig now chosen.
  page.Row(2).read = true;
  page.OnReadClicked(2);
  EXPECT_FALSE(page.Row(1).read);
  EXPECT_EQ(ports->rig.PurgeAllCount(2), 1);

  // Back to Rig 2, whose three old bytes must go, or the next frame would be appended to them. The
  // purge count of 1 covers both clicks: leaving Rig 2 did not purge its port, returning to it
  // did.
  page.Row(1).read = true;
  page.OnReadClicked(1);
  EXPECT_EQ(page.Dialects()->RxCount(1), 0);
  EXPECT_EQ(ports->rig.PurgeAllCount(1), 1);
  EXPECT_FALSE(page.Row(2).read);

  // Clearing the flag does not hand reading on to another rig.
  page.Row(1).read = false;  // cleared by hand: no rig is read
  page.OnReadClicked(1);
  for (int r = 0; r < kRigCount; ++r) EXPECT_FALSE(page.Row(r).read) << r;
}

TEST_F(RigPageTest, TimerTicksRelayOnlyAfterLoading) {
  profile.Set("Rig1", "Use", "1");
  profile.Set("Rig1", "Read", "1");
  profile.Set("Rig2", "Use", "1");
  Start();
  ASSERT_TRUE(timers.IsRunning(kPollTimerId));
  // One complete frame from Rig 1 at its default address 6E. The page takes the mode CW from it
  // and passes the same seven bytes on to Rig 2, which is in use but not read.
  ports->rig.Feed(0, {0xFE, 0xFE, 0x00, 0x6E, 0x01, 0x03, 0xFD});
  Tick();
  EXPECT_EQ(page.State().currentMode, "CW");
  EXPECT_EQ(ports->rig.Written(1), (std::vector<std::uint8_t>{0xFE, 0xFE, 0x00, 0x6E, 0x01, 0x03, 0xFD}));
}

struct WakeCase {
  const char* name;
  // Changes the page and then calls the handler for that change. The handler is what wakes the
  // timer, so a case that only wrote the value would not test anything.
  std::function<void(CForm1Dlg& page)> edit;
};

class PageEditWakes : public RigPageTest, public ::testing::WithParamInterface<WakeCase> {};

// Rig 1 (ICOM) is read and quiet, so the timer sleeps; any edit on the page starts it again.
TEST_P(PageEditWakes, TheSleepingPollTimer) {
  profile.Set("Rig1", "Use", "1");
  profile.Set("Rig1", "Read", "1");
  profile.Set("Rig2", "Use", "1");
  Start();
  // A tick with nothing received puts the timer to sleep and starts the watch on the read rig's
  // port. Both are asserted before the edit, since a timer that had never stopped would make the
  // final check pass for nothing.
  Tick();
  ASSERT_FALSE(timers.IsRunning(kPollTimerId));
  ASSERT_TRUE(watch.Watching());

  GetParam().edit(page);
  EXPECT_TRUE(timers.IsRunning(kPollTimerId));
}

INSTANTIATE_TEST_SUITE_P(
    Edits, PageEditWakes,
    ::testing::Values(WakeCase{"RigSwitchedOn",
                               [](CForm1Dlg& p) {
                                 p.Row(2).use = true;
                                 p.OnUseClicked(2);
                               }},
                      WakeCase{"ReadRigSwitchedOff",
                               [](CForm1Dlg& p) {
                                 p.Row(0).read = false;
                                 p.OnReadClicked(0);
                               }},
                      WakeCase{"KindChanged", [](CForm1Dlg& p) { p.OnKindChanged(2); }},
                      WakeCase{"HamlogReadTicked",
                               [](CForm1Dlg& p) {
                                 // Hamlog's own settings and the offset share OnSettingChanged,
                                 // while use, read and kind each have a handler that takes the
                                 // row.
                                 p.Hamlog().use = p.Hamlog().read = true;
                                 p.OnSettingChanged();
                               }},
                      WakeCase{"OffsetEdited",
                               [](CForm1Dlg& p) {
                                 p.Row(0).offsetMHz = "116";
                                 p.OnSettingChanged();
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RigPageTest, ReadRigSwitchedOffIsNoLongerWatchedOnceItsPortCloses) {
  profile.Set("Rig1", "Use", "1");
  profile.Set("Rig1", "Read", "1");
  profile.Set("Rig2", "Use", "1");
  Start();
  Tick();
  ASSERT_TRUE(watch.Watching());
  // Starts false, so the check fails both when the watch ends after the port has closed and when
  // it is never ended at all.
  bool portOpenWhenWatchEnded = false;
  // The watch works on the port's device handle, so it has to let go while that handle is still
  // open. Recording the port's state inside the stop callback is what captures the order of the
  // two steps.
  watch.onStop = [&](DeviceHandle) { portOpenWhenWatchEnded = ports->IsOpen(0); };

  page.Row(0).use = false;
  page.OnUseClicked(0);
  EXPECT_TRUE(portOpenWhenWatchEnded);
  EXPECT_FALSE(ports->IsOpen(0));
  // The cycle decides on its next tick whether to go on. Rig 2 is in use but not read, so that
  // tick starts no new watch and stops the timer.
  Tick();  // Rig 2 alone: nothing to watch or poll
  EXPECT_FALSE(watch.Watching());
  EXPECT_FALSE(timers.IsRunning(kPollTimerId));
}

// Closing the page must keep the same order as switching off a single rig: first the watch, then
// the port under it.
TEST_F(RigPageTest, DestroyEndsTheWatchBeforeClosingThePorts) {
  profile.Set("Rig1", "Use", "1");
  profile.Set("Rig1", "Read", "1");
  Start();
  Tick();
  ASSERT_TRUE(watch.Watching());
  bool portOpenWhenWatchEnded = false;
  watch.onStop = [&](DeviceHandle) { portOpenWhenWatchEnded = ports->IsOpen(0); };
  page.Destroy(saved);
  EXPECT_FALSE(watch.Watching());
  EXPECT_TRUE(portOpenWhenWatchEnded);
}

// The cycle depends on a rig being in use. A Hamlog edit can wake a sleeping cycle but cannot
// start one that has no rig, and the pollTimerOn flag must agree with the real timer.
TEST_F(RigPageTest, HamlogSettingAloneDoesNotSwitchTheCycleOn) {
  Start();
  page.Hamlog().use = true;
  page.OnSettingChanged();
  EXPECT_FALSE(timers.IsRunning(kPollTimerId));
  EXPECT_FALSE(page.State().pollTimerOn);
}

TEST_F(RigPageTest, DestroyQuietsTheCycleClosesEverySlotAndSaves) {
  profile.Set("Rig1", "Use", "1");
  profile.Set("Rig3", "Use", "1");
  Start();
  // Resets the counts, so that only the closings done by Destroy are compared below.
  ports->closeCalls = {};
  page.Destroy(saved);
  EXPECT_TRUE(page.State().pageBusy);
  EXPECT_FALSE(timers.IsRunning(kPollTimerId));
  EXPECT_FALSE(page.State().pollTimerOn);
  // Each of the four slots is closed exactly once, including slots 1 and 3, which were not in use.
  EXPECT_THAT(ports->closeCalls, ElementsAre(1, 1, 1, 1));
  for (int slot = 0; slot < kSlotCount; ++slot) EXPECT_FALSE(ports->IsOpen(slot));
  // The rows still say in use: that is what the next start opens.
  EXPECT_EQ(Saved("Rig1", "Use"), "1");
}

// Uses locals instead of the fixture because the page has to be destroyed while the timers still
// exist to be inspected. Destroy is not called, so stopping the timer is left to the destructor; a
// timer that stayed on would fire into a page that is gone.
TEST(RigPageLifetime, PageDroppedWithoutDestroyLeavesNoTimer) {
  testing::FakeClock clock;
  testing::FakeTimers timers;
  testing::RecordingMessageBox messages;
  IdlePanelLink panel;
  AbsentHamlogLink hamlog;
  NullTitle title;
  MemoryProfile profile;
  profile.Set("Rig1", "Use", "1");
  {
    CForm1Dlg page{RigPageServices{messages, clock, timers, panel, hamlog, title,
                                   [](std::array<RigRow, kRigCount>&, const IProfile&) {
                                     return std::make_unique<testing::FakeRigPorts>();
                                   },
                                   {}}};
    page.Initialize(profile);
    // Proves there is a timer to stop; without this the last check would also pass if the port had
    // never opened.
    ASSERT_TRUE(timers.IsRunning(kPollTimerId));
  }
  EXPECT_FALSE(timers.IsRunning(kPollTimerId));
}

}  // namespace
}  // namespace tavro
