// The station every front end runs: its parts wired to each other, the settings loaded before
// the views are made and at Start, and saved at Stop in one write of the file. Fake rigs stand
// behind the port slots, the timers fire on demand, and the rig-control listener is a fake.

#include "support/scoped_language.h"
#include "station/window_language.h"
#include "station/station.h"
#include "support/memory_profile.h"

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
#include "station/cat_port_menu.h"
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


// A CAT port's line in memory: what the program sends waits in `input`, what the bridge writes
// lands in `output`, and `room` says how much more the line takes.
struct FakeCatLines {
  struct State {
    std::string input;
    std::string output;
    std::size_t room = SIZE_MAX;
    bool broken = false;
  };
  class Line final : public CatLine {
   public:
    Line(State& state, std::string where) : m_state(state), m_where(std::move(where)) {}
    const std::string& Where() const override { return m_where; }
    DeviceHandle Handle() const override { return kNoDeviceHandle; }
    std::optional<std::size_t> Read(char* buffer, std::size_t capacity) override {
      if (m_state.broken) return std::nullopt;
      const std::size_t n = std::min(capacity, m_state.input.size());
      m_state.input.copy(buffer, n);
      m_state.input.erase(0, n);
      return n;
    }
    std::optional<std::size_t> Write(std::string_view bytes) override {
      const std::size_t n = std::min(bytes.size(), m_state.room);
      m_state.output.append(bytes.substr(0, n));
      m_state.room -= n;
      return n;
    }

   private:
    State& m_state;
    std::string m_where;
  };

  CatLineOpener Opener() {
    return [this](const CatLineRequest& request, std::string& reason) -> std::unique_ptr<CatLine> {
      requests.push_back(request);
      if (fail) {
        reason = "cannot make /run/user/1000/tavro/cat1: Permission denied";
        return nullptr;
      }
      return std::make_unique<Line>(lines[static_cast<std::size_t>(request.index)],
                                    "/run/user/1000/tavro/cat" + std::to_string(request.index + 1));
    };
  }

  std::array<State, kCatPortCount> lines;
  std::vector<CatLineRequest> requests;
  bool fail = false;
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
    bindings.openCatLine = catLines.Opener();
    bindings.loggerWorker = false;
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
  FakeCatLines catLines;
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
    station->Hamlog().RunJobs();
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
  // Standard error's words, as documented; the box says the same in the window's (Japanese here).
  const std::string kFailure =
      "rigctl: cannot listen on 127.0.0.1:4532: Address already in use\n"
      "The bridge runs on without network rig control.";
  const std::string kWindowTail = "\nﾈｯﾄﾜｰｸ経由のﾘｸﾞ制御なしで動作を続けます";
  const std::vector<RigctlCase> cases = {
      {"off", "[Rigctl]\nUse=0\n", std::nullopt, false, true, {}, false, {}, "[Rigctl]\nUse=0\nPort=4532"},
      {"override for this run only", "[Rigctl]\nUse=0\n", Override(0, "::1"), false, true, {"::1:0"}, true, {},
       "[Rigctl]\nUse=0\nPort=4532"},
      {"bind fails", "[Rigctl]\nUse=1\n", std::nullopt, true, true, {"127.0.0.1:4532"}, false, {kFailure},
       "[Rigctl]\nUse=1\nPort=4532"},
      {"front end without sockets", "[Rigctl]\nUse=1\n", std::nullopt, false, false, {}, false, {},
       "[Rigctl]\nUse=1\nPort=4532"},
      // Regression: a port out of range listened on 4532 without a word and saved 4532 over it.
      {"port out of range", "[Rigctl]\nUse=1\nPort=70000\n", std::nullopt, false, true, {}, false,
       {"rigctl: Port=70000 in section Rigctl is not a port number (0 to 65535)\n"
        "The bridge runs on without network rig control."},
       "[Rigctl]\nUse=1\nPort=70000"},
      // Beyond this machine a server without a password would serve anyone who reaches it.
      {"beyond loopback without a password", "[Rigctl]\nUse=1\nAddress=0.0.0.0\n", std::nullopt, false, true,
       {}, false,
       {"rigctl: will not listen on 0.0.0.0:4532 without a password: anyone who reaches it could tune the "
        "rigs; set Password in section Rigctl\nThe bridge runs on without network rig control."},
       "[Rigctl]\nUse=1\nAddress=0.0.0.0\nPort=4532"},
      {"override beyond loopback without a password", "[Rigctl]\nUse=0\n", Override(4533, "192.168.1.5"), false,
       true, {}, false,
       {"rigctl: will not listen on 192.168.1.5:4533 without a password: anyone who reaches it could tune the "
        "rigs; set Password in section Rigctl\nThe bridge runs on without network rig control."},
       "[Rigctl]\nUse=0\nPort=4532"},
      {"beyond loopback with a password", "[Rigctl]\nUse=1\nAddress=0.0.0.0\nPassword=secret\n", std::nullopt,
       false, true, {"0.0.0.0:4532"}, true, {}, "[Rigctl]\nUse=1\nAddress=0.0.0.0\nPassword=secret\nPort=4532"},
      {"override beyond loopback with the section's password", "[Rigctl]\nUse=0\nPassword=secret\n",
       Override(4533, "192.168.1.5"), false, true, {"192.168.1.5:4533"}, true, {},
       "[Rigctl]\nUse=0\nPassword=secret\nPort=4532"},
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
      shown.push_back(m.console);
      EXPECT_EQ(m.text.rfind("rigctl: ", 0), 0u) << m.text;
      EXPECT_TRUE(m.text.ends_with(kWindowTail)) << m.text;
    }
    EXPECT_EQ(shown, c.shown);
    // The bridge runs on whatever became of the server.
    EXPECT_TRUE(timers.IsRunning(kPollTimerId));
    station->Stop();
    EXPECT_THAT(ReadFile(path), HasSubstr(c.saved));
  }
}

// A CAT port in use answers its program from the bridge's state, hears of every fan-out when the
// program asked for it, and its section is written back at close.
TEST_F(StationTest, CatPortAnswersFromTheBridgeAndTellsItsProgramOfFanOuts) {
  auto station = Make("[Rig1]\nUse=1\n[CatPort1]\nUse=1\nLink=/home/op/cat\nSpeed=4800\n[CatPort2]\nUse=0\n");
  station->Start();
  ASSERT_EQ(catLines.requests.size(), 1u);  // only the port in use opens
  EXPECT_EQ(catLines.requests[0].link, "/home/op/cat");
  EXPECT_EQ(catLines.requests[0].speed, 4800);
  EXPECT_EQ(station->CatPorts().Where(0), "/run/user/1000/tavro/cat1");
  EXPECT_EQ(station->CatPorts().Where(1), "");

  station->Panel().RequestFrequency(Freq10Hz{1407400});
  station->Panel().RequestModeFromOutside("USB");
  station->RigPage().Poll()->PollTick();
  FakeCatLines::State& line = catLines.lines[0];
  // Without a watch the line is looked at on the port's timer.
  line.input = "FA;MD;AI2;";
  ASSERT_TRUE(timers.Fire(kCatPortTimerId));
  EXPECT_EQ(line.output, "FA00014074000;MD2;");

  // The program's set reaches the rig as the panel's does, and is not echoed back to it.
  line.output.clear();
  line.input = "FA00007074000;";
  timers.Fire(kCatPortTimerId);
  EXPECT_EQ(station->RigPage().State().currentFreq, "    7.074000");
  station->RigPage().Poll()->PollTick();
  EXPECT_EQ(line.output, "");
  // Another change is told once, in the form of an answer.
  station->Panel().RequestModeFromOutside("CW");
  station->RigPage().Poll()->PollTick();
  EXPECT_EQ(line.output, "MD3;");

  station->Stop();
  EXPECT_EQ(station->CatPorts().Where(0), "");
  EXPECT_FALSE(timers.IsRunning(kCatPortTimerId));
  ProfileFile saved(path);
  EXPECT_EQ(saved.GetInt("CatPort1", "Use", -1), 1);
  EXPECT_EQ(saved.GetString("CatPort1", "Link", "-"), "/home/op/cat");
  EXPECT_EQ(saved.GetInt("CatPort1", "Speed", -1), 4800);
  EXPECT_EQ(saved.GetInt("CatPort2", "Use", -1), 0);
}

// A program that never reads costs a bounded backlog of whole messages, and the newest survive.
TEST_F(StationTest, CatPortBacklogOfAProgramThatNeverReadsIsBounded) {
  auto station = Make("[Rig1]\nUse=1\n[CatPort1]\nUse=1\n");
  station->Start();
  FakeCatLines::State& line = catLines.lines[0];
  line.room = 0;
  line.input = "AI2;";
  timers.Fire(kCatPortTimerId);
  for (std::int64_t f = 700000; f < 710000; ++f) {
    station->Panel().RequestFrequency(Freq10Hz{f});
    station->RigPage().Poll()->PollTick();
  }
  line.room = SIZE_MAX;
  timers.Fire(kCatPortTimerId);
  EXPECT_LE(line.output.size(), CatPortService::kMaxUnsentBytes);
  ASSERT_GE(line.output.size(), 14u);
  EXPECT_EQ(line.output.substr(0, 2), "FA");
  EXPECT_EQ(line.output.substr(line.output.size() - 14), "FA00007099990;");
}

// A port that cannot be made is told once; the bridge runs on, and the section keeps its values.
TEST_F(StationTest, CatPortThatCannotOpenIsToldAndKeptInTheFile) {
  catLines.fail = true;
  messages.Expect(testing::Boxes::Expected);
  auto station = Make("[Rig1]\nUse=1\n[CatPort1]\nUse=1\nSpeed=12345\n");
  station->Start();
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_THAT(messages.messages[0].text, HasSubstr("CAT port 1: cannot make /run/user/1000/tavro/cat1"));
  EXPECT_TRUE(timers.IsRunning(kPollTimerId));
  EXPECT_EQ(catLines.requests.at(0).speed, CatPortSettings::kDefaultSpeed);
  station->Stop();
  EXPECT_EQ(ProfileFile(path).GetInt("CatPort1", "Speed", -1), 12345);
}

// The page's menu turns a port on and off at once and chooses its speed and, on Windows, its COM
// name; what it sets is what is saved.
TEST_F(StationTest, CatPortMenuAppliesAtOnceAndItsChoicesAreSaved) {
  auto station = Make("[Rig1]\nUse=1\n");
  station->Start();
  // Windows has no default place: a port there is a COM name the operator chooses.
  const std::string where = CatLine::DefaultLink(0);
  std::vector<MenuItem> menu = CatPortMenu(station->CatPorts(), {});
  EXPECT_EQ(menu[0].text, "CATﾎﾟｰﾄ1 (TS-2000)" + (where.empty() ? std::string() : " " + where));
  EXPECT_EQ(menu[1].text, "    通信速度");
  const test::ScopedLanguage english(Language::English);
  menu = CatPortMenu(station->CatPorts(), {});
  ASSERT_EQ(menu.size(), 4u);  // per port: use, speed
  EXPECT_EQ(menu[0].text, "CAT port 1 (TS-2000)" + (where.empty() ? std::string() : " at " + where));
  EXPECT_FALSE(menu[0].checked);
  menu[0].action();
  EXPECT_EQ(station->CatPorts().Where(0), "/run/user/1000/tavro/cat1");
  menu = CatPortMenu(station->CatPorts(), {});
  EXPECT_TRUE(menu[0].checked);
  ASSERT_EQ(menu[1].submenu.size(), 6u);
  EXPECT_EQ(menu[1].submenu[2].text, "19200bps");
  menu[1].submenu[2].action();
  EXPECT_EQ(catLines.requests.back().speed, 19200);  // opened again at the new speed

  // Where the ports are COM names, a port cannot be turned on before one is chosen.
  menu = CatPortMenu(station->CatPorts(), {"COM5", "COM6"});
  ASSERT_EQ(menu.size(), 6u);  // per port: use, speed, COM
  EXPECT_FALSE(menu[3].enabled);
  menu[5].submenu[1].action();
  menu = CatPortMenu(station->CatPorts(), {"COM5", "COM6"});
  EXPECT_TRUE(menu[3].enabled);
  EXPECT_TRUE(menu[5].submenu[1].checked);

  station->Stop();
  ProfileFile saved(path);
  EXPECT_EQ(saved.GetInt("CatPort1", "Use", -1), 1);
  EXPECT_EQ(saved.GetInt("CatPort1", "Speed", -1), 19200);
  EXPECT_EQ(saved.GetInt("CatPort2", "Use", -1), 0);
  EXPECT_EQ(saved.GetString("CatPort2", "Com", "-"), "COM6");
}

// The window's language: the setting when it says ja or en, else the system's; the page menu
// writes the setting for the next start and leaves the running language alone.
TEST(WindowLanguageTest, SettingOverridesTheSystemAndTheMenuSavesTheNextStartsChoice) {
  struct Case {
    const char* value;  // of Language in section Window; null: not set
    Language system;
    Language chosen;
  };
  const Case cases[] = {
      {nullptr, Language::English, Language::English},
      {nullptr, Language::Japanese, Language::Japanese},
      {"ja", Language::English, Language::Japanese},
      {" EN ", Language::Japanese, Language::English},
      {"fr", Language::Japanese, Language::Japanese},  // unknown: the system's
      {"", Language::English, Language::English},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(not set)");
    testing::MemoryProfile profile;
    if (c.value) profile.WriteString("Window", "Language", c.value);
    EXPECT_EQ(WindowLanguage(profile, c.system), c.chosen);
  }

  const test::ScopedLanguage japanese(Language::Japanese);
  testing::MemoryProfile profile;
  MenuItem menu = LanguageMenu(profile);
  EXPECT_EQ(menu.text, "表示言語 (次回起動時から)");
  ASSERT_EQ(menu.submenu.size(), 2u);
  EXPECT_EQ(menu.submenu[0].text, "日本語");
  EXPECT_EQ(menu.submenu[1].text, "English");
  EXPECT_TRUE(menu.submenu[0].checked);  // nothing set: the next start speaks as this one
  EXPECT_FALSE(menu.submenu[1].checked);
  menu.submenu[1].action();
  EXPECT_EQ(profile.GetString("Window", "Language", ""), "en");
  EXPECT_EQ(OperatorLanguage(), Language::Japanese);  // this run keeps its words
  menu = LanguageMenu(profile);
  EXPECT_FALSE(menu.submenu[0].checked);
  EXPECT_TRUE(menu.submenu[1].checked);
}

TEST(WindowLanguageTest, LocaleNamesOfJapanAreJapaneseAndOthersEnglish) {
  EXPECT_EQ(LanguageOfLocale("ja_JP.UTF-8"), Language::Japanese);
  EXPECT_EQ(LanguageOfLocale("ja"), Language::Japanese);
  EXPECT_EQ(LanguageOfLocale("ja_JP@euro"), Language::Japanese);
  EXPECT_EQ(LanguageOfLocale("jam_JM"), Language::English);
  EXPECT_EQ(LanguageOfLocale("C"), Language::English);
  EXPECT_EQ(LanguageOfLocale("en_GB.UTF-8"), Language::English);
  EXPECT_EQ(LanguageOfLocale(""), std::nullopt);
}

}  // namespace
}  // namespace tavro
