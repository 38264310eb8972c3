// The station every front end runs: its parts wired to each other, the settings loaded before
// the views are made and at Start, and saved at Stop in one write of the file. Fake rigs stand
// behind the port slots, the timers fire on demand, and the rig-control listener is a fake.

#include "station/station.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "memories/memory_scan.h"
#include "riglink/window_title.h"
#include "platform/scratch_folder.h"
#include "support/fake_message_bus.h"
#include "support/fake_rig_ports.h"
#include "station/fan_out_line.h"
#include "support/fakes.h"

namespace tavro {
namespace {

using ::testing::HasSubstr;
using testing::ReadFile;
using testing::WriteFile;

class RecordingTitle final : public ITitleSink {
 public:
  void ShowModeAndFrequency(const std::string& mode, const std::string& freq) override {
    titles.push_back(FormatTitle(mode, freq));
  }
  std::vector<std::string> titles;
};

// Listeners that record where they were asked to listen; the first `failures` fail.
struct FakeListeners {
  struct Asked {
    std::string address;
    std::uint16_t port;
  };
  class Listener final : public IRigctlListener {
   public:
    explicit Listener(FakeListeners& owner) : m_owner(owner) { ++m_owner.alive; }
    ~Listener() override { --m_owner.alive; }
    bool Listen(const std::string& address, std::uint16_t port, std::string& error) override {
      m_owner.asked.push_back({address, port});
      if (m_owner.fail) {
        error = "Address already in use";
        return false;
      }
      m_port = port == 0 ? 40000 : port;
      return true;
    }
    std::uint16_t Port() const override { return m_port; }

   private:
    FakeListeners& m_owner;
    std::uint16_t m_port = 0;
  };

  RigctlListenerFactory Factory() {
    return [this](rigctl::SessionLinks) { return std::make_unique<Listener>(*this); };
  }

  std::vector<Asked> asked;
  bool fail = false;
  int alive = 0;
};

class StationTest : public ::testing::Test {
 protected:
  std::unique_ptr<Station> Make(const std::string& settings, std::optional<RigctlSettings> rigctl = std::nullopt,
                                bool withListener = true) {
    WriteFile(path, settings);
    auto bus = std::make_unique<testing::FakeMessageBus>();
    this->bus = bus.get();
    StationBindings bindings{.messages = messages,
                             .timers = timers,
                             .readable = &watch,
                             .title = &title,
                             .listen = withListener ? listeners.Factory() : RigctlListenerFactory{}};
    bindings.clock = &clock;
    bindings.bus = std::move(bus);
    bindings.makePorts = [this](std::array<RigRow, kRigCount>&, const IProfile&) {
      auto p = std::make_unique<testing::FakeRigPorts>();
      ports = p.get();
      return p;
    };
    auto station = std::make_unique<Station>(path, std::move(bindings), std::move(rigctl));
    station->Profile().SetBeforeReplaceHook([this](const std::string&) {
      ++writes;
      return true;
    });
    return station;
  }

  testing::ScratchFolder folder;
  std::string path = folder.File("tavro.ini");
  testing::FakeClock clock;
  testing::FakeTimers timers;
  testing::FakeReadableWatch watch;
  // Only the test that provokes a box expects one.
  testing::RecordingMessageBox messages{testing::Boxes::Unexpected};
  RecordingTitle title;
  FakeListeners listeners;
  testing::FakeMessageBus* bus = nullptr;
  testing::FakeRigPorts* ports = nullptr;
  int writes = 0;
};

TEST_F(StationTest, PanelLoadsAtConstructionPageAndServerAtStartAndEverythingIsSavedInOneWrite) {
  auto station = Make(
      "[Rig1]\nUse=1\n[Rig2]\nMaker=3\nFketa=8\n"
      "[DialScan]\nFDisp=\"   14.074000\"\nM0=\"   14.080000\"\nSW0=1\n"
      "[Rigctl]\nUse=1\nPort=4600\n");
  // Views made now show the loaded panel and memories; the page and the server wait for Start.
  EXPECT_EQ(station->Panel().DisplayText(), "   14.074000");
  EXPECT_EQ(station->Memories().Controls().captions[0], "   14.080000");
  EXPECT_TRUE(station->Panel().MemoryScan().ticked[0]);
  EXPECT_EQ(station->RigPage().Row(1).kind, 0);
  EXPECT_EQ(ports, nullptr);
  EXPECT_TRUE(listeners.asked.empty());

  station->Start();
  EXPECT_EQ(station->RigPage().Row(1).kind, 3);
  ASSERT_NE(ports, nullptr);
  EXPECT_TRUE(ports->IsOpen(0));
  EXPECT_TRUE(timers.IsRunning(kPollTimerId));
  ASSERT_EQ(listeners.asked.size(), 1u);
  EXPECT_EQ(listeners.asked[0].address, "127.0.0.1");
  EXPECT_EQ(listeners.asked[0].port, 4600);
  EXPECT_EQ(station->Rigctl().Port(), 4600);

  station->Panel().ShowRigState("7.100000", "CW");
  station->Panel().SetFrequencyFromText("7.100000");
  station->Stop();
  EXPECT_EQ(writes, 1);
  EXPECT_FALSE(timers.IsRunning(kPollTimerId));
  EXPECT_FALSE(ports->IsOpen(0));
  EXPECT_EQ(listeners.alive, 0);
  const std::string saved = ReadFile(path);
  EXPECT_THAT(saved, HasSubstr("[Rig1]\nUse=1"));
  EXPECT_THAT(saved, HasSubstr("Fketa=8"));
  EXPECT_THAT(saved, HasSubstr("[Ext_IF]"));
  EXPECT_THAT(saved, HasSubstr("FDisp=\"    7.100000\""));
  EXPECT_THAT(saved, HasSubstr("M0=\"   14.080000\""));
  EXPECT_THAT(saved, HasSubstr("[Rigctl]\nUse=1\nPort=4600"));

  // A second Stop, and the end of the station, write nothing more.
  station->Stop();
  station.reset();
  EXPECT_EQ(writes, 1);
}

TEST_F(StationTest, EndingWithoutStopSavesOnceAndEndingBeforeStartSavesNothing) {
  Make("[Rig2]\nFketa=8\n").reset();
  EXPECT_EQ(writes, 0);
  EXPECT_EQ(ReadFile(path), "[Rig2]\nFketa=8\n");

  auto station = Make("[Rig2]\nFketa=8\n");
  station->Start();
  station.reset();
  EXPECT_EQ(writes, 1);
  EXPECT_THAT(ReadFile(path), HasSubstr("[DialScan]"));
}

// A request from the panel, a memory recall and the scan all reach the rig link through the one
// shared state; the poll cycle relays it to the title and the fan-out listener.
TEST_F(StationTest, PanelMemoriesAndScanReachTheRigLinkTitleAndFanOut) {
  auto station = Make("[Rig1]\nUse=1\n[DialScan]\nM0=\"   14.074000\"\nM1=\"   14.080000\"\nSW0=1\nSW1=1\n");
  std::vector<std::string> fanOuts;
  station->SetFanOutListener([&](int winner, const std::string& freq, const std::string& mode) {
    fanOuts.push_back(std::string(SourceName(winner)) + " " + mode + " " + freq);
  });
  station->Start();
  CForm1Dlg& page = station->RigPage();

  station->Memories().Buttons().OnMemoryClicked(0);
  EXPECT_EQ(page.State().currentFreq, "   14.074000");
  station->Panel().RequestModeFromOutside("USB");
  page.Poll()->PollTick();
  ASSERT_FALSE(title.titles.empty());
  EXPECT_EQ(title.titles.back(), FormatTitle("USB", "   14.074000"));
  ASSERT_FALSE(fanOuts.empty());
  EXPECT_EQ(fanOuts.back(), "panel USB 14.074000");

  station->Memories().Scan().OnScanButton();
  EXPECT_TRUE(station->Panel().ScanRunning());
  for (int i = 0; i < 5 && station->Panel().PanelFreq() == 1407400; ++i) timers.Fire(kScanTimerId);
  EXPECT_GT(station->Panel().PanelFreq(), 1407400);
  EXPECT_EQ(station->Panel().ScanDirection(), 1);

  // Closing ends the scan with everything else.
  station->Stop();
  EXPECT_FALSE(timers.IsRunning(kScanTimerId));
  EXPECT_FALSE(station->Panel().ScanRunning());
}

// The HAMLOG and KMWpc link reads the page's group: with KMWpc ticked a fan-out looks for it.
TEST_F(StationTest, HamlogLinkFollowsThePagesHamlogGroup) {
  for (const bool use : {false, true}) {
    SCOPED_TRACE(use);
    auto station = Make(std::string("[Rig1]\nUse=1\n[KMWpc]\nUse=") + (use ? "1" : "0") + "\n");
    station->Start();
    station->Panel().RequestFrequency(Freq10Hz{1407400});
    station->RigPage().Poll()->PollTick();
    EXPECT_EQ(!bus->searches.empty(), use);
  }
}

struct RigctlCase {
  const char* name;
  const char* section;
  std::optional<RigctlSettings> override;
  bool listenerFails;
  bool withListener;
  std::vector<std::string> asked;  // "address:port"
  bool running;
  std::vector<std::string> shown;
  const char* saved;
};

RigctlSettings Override(std::uint16_t port, const char* address = "127.0.0.1") {
  RigctlSettings s;
  s.use = true;
  s.port = port;
  s.address = address;
  return s;
}

// When the server runs, where it listens, what a failure says, and what is saved: always the
// section as it was loaded.
TEST_F(StationTest, RigctlServerFollowsItsSectionOrTheOverrideAndSavesTheSection) {
  // The box in the window's words; standard error keeps "rigctl: cannot listen on ...".
  const std::string kFailure =
      "rigctl: 127.0.0.1:4532 で待受できません: Address already in use\n"
      "ﾈｯﾄﾜｰｸ経由のﾘｸﾞ制御なしで動作を続けます";
  const std::vector<RigctlCase> cases = {
      {"off", "[Rigctl]\nUse=0\n", std::nullopt, false, true, {}, false, {}, "[Rigctl]\nUse=0\nPort=4532"},
      {"override for this run only", "[Rigctl]\nUse=0\n", Override(0, "::1"), false, true, {"::1:0"}, true, {},
       "[Rigctl]\nUse=0\nPort=4532"},
      {"bind fails", "[Rigctl]\nUse=1\n", std::nullopt, true, true, {"127.0.0.1:4532"}, false, {kFailure},
       "[Rigctl]\nUse=1\nPort=4532"},
      {"front end without sockets", "[Rigctl]\nUse=1\n", std::nullopt, false, false, {}, false, {},
       "[Rigctl]\nUse=1\nPort=4532"},
  };
  for (const RigctlCase& c : cases) {
    SCOPED_TRACE(c.name);
    listeners = FakeListeners{};
    listeners.fail = c.listenerFails;
    messages.messages.clear();
    messages.Expect(c.shown.empty() ? testing::Boxes::Unexpected : testing::Boxes::Expected);
    auto station = Make(std::string("[Rig1]\nUse=1\n") + c.section, c.override, c.withListener);
    station->Start();
    std::vector<std::string> asked;
    for (const auto& a : listeners.asked) asked.push_back(a.address + ":" + std::to_string(a.port));
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(station->Rigctl().Port() != 0, c.running);
    EXPECT_EQ(listeners.alive, c.running ? 1 : 0);
    std::vector<std::string> shown;
    for (const auto& m : messages.messages) {
      shown.push_back(m.text);
      EXPECT_EQ(m.console.rfind("rigctl: cannot listen on ", 0), 0u) << m.console;
    }
    EXPECT_EQ(shown, c.shown);
    // The bridge runs on whatever became of the server.
    EXPECT_TRUE(timers.IsRunning(kPollTimerId));
    station->Stop();
    EXPECT_THAT(ReadFile(path), HasSubstr(c.saved));
  }
}

}  // namespace
}  // namespace tavro
