#include "station/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/scratch_folder.h"
#include "platform/settings_path.h"
#include "station/command_line_run.h"
#include "support/command_line_cases.h"

namespace tavro {
namespace {

using testing::ReadFile;
using testing::WriteFile;

TEST(ParseCommandLine, ReadsEveryOptionAndRejectsTheRest) {
  struct Case {
    std::vector<std::string> args;
    bool help, version, headless, demo;
    const char* settings;
    bool error;
  };
  // Naming the same settings file twice is accepted, but two different files are an error, as are
  // a missing or empty value, an unknown option and a stray word.
  const Case cases[] = {
      {{}, false, false, false, false, "", false},
      {{"--help"}, true, false, false, false, "", false},
      {{"-h"}, true, false, false, false, "", false},
      {{"--version"}, false, true, false, false, "", false},
      {{"--headless", "--demo"}, false, false, true, true, "", false},
      {{"--settings", "my.ini"}, false, false, false, false, "my.ini", false},
      {{"--settings=/a b/c.ini", "--headless"}, false, false, true, false, "/a b/c.ini", false},
      {{"--settings", "a.ini", "--settings", "a.ini"}, false, false, false, false, "a.ini", false},
      {{"--settings"}, false, false, false, false, "", true},
      {{"--settings="}, false, false, false, false, "", true},
      {{"--settings", "a.ini", "--settings", "b.ini"}, false, false, false, false, "a.ini", true},
      {{"--bogus"}, false, false, false, false, "", true},
      {{"stray.ini"}, false, false, false, false, "", true},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    const CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.error.empty(), !c.error) << line.error;
    // A rejected line is checked for its error alone, so the other columns of its row are not
    // compared.
    if (c.error) continue;
    EXPECT_EQ(line.help, c.help);
    EXPECT_EQ(line.version, c.version);
    EXPECT_EQ(line.headless, c.headless);
    EXPECT_EQ(line.demo, c.demo);
    EXPECT_EQ(line.settingsPath, c.settings);
  }
}

// A bare port such as "4600" is completed with the loopback address; other machines are reached
// only by naming an address such as 0.0.0.0. Without the option the endpoint stays unset, which
// differs from an endpoint that is set but not used.
TEST(ParseCommandLine, TakesTheRigctlEndpointForThisRun) {
  CommandLine line = ParseCommandLine({"--headless", "--rigctl", "4600"});
  ASSERT_TRUE(line.error.empty()) << line.error;
  ASSERT_TRUE(line.rigctl.has_value());
  EXPECT_TRUE(line.rigctl->use);
  EXPECT_EQ(line.rigctl->address, "127.0.0.1");
  EXPECT_EQ(line.rigctl->port, 4600);
  line = ParseCommandLine({"--rigctl=0.0.0.0:4532"});
  ASSERT_TRUE(line.rigctl.has_value());
  EXPECT_EQ(line.rigctl->address, "0.0.0.0");
  EXPECT_FALSE(ParseCommandLine({}).rigctl.has_value());
  // No value, a value that is no port and an empty value after "=" must all end in the same
  // message.
  for (const auto& args : {std::vector<std::string>{"--rigctl"}, {"--rigctl", "port"}, {"--rigctl="}}) {
    EXPECT_EQ(ParseCommandLine(args).error, "--rigctl needs [ADDRESS:]PORT");
  }
}


// A front end made of stand-ins: each piece records that it ran and what it was given.
class StandInFrontEnd {
 public:
  explicit StandInFrontEnd(const HostSystem& host, std::string executable) {
    // The pieces keep a pointer to the host, which must therefore outlive this object. The
    // callbacks capture this object's address, so it must stay where it was built and not be
    // copied or moved.
    pieces.host = &host;
    pieces.executablePath = std::move(executable);
    pieces.runWindow = [this](const StationRun& run) { return Ran("window", run); };
    pieces.runHeadless = [this](const StationRun& run) { return Ran("headless", run); };
    // The demo is recorded first. With demoSettings empty it ends there, so `ran` holds just
    // "demo"; otherwise it copies the run, swaps in the demo's settings path and hands the copy to
    // `then`, which adds a second entry to `ran` and `runs`.
    pieces.runDemo = [this](const StationRun& run, const FrontEndPieces::Runner& then) {
      Ran("demo", run);
      if (!demoSettings.empty()) {
        StationRun demo = run;
        demo.settingsPath = demoSettings;
        return then(demo);
      }
      return 0;
    };
    pieces.listPorts = [] { return std::vector<SerialPortEntry>{}; };
    pieces.resolveDevice = [](const std::string& path) { return path; };
    pieces.beforeLock = [this] { ++prepared; };
    pieces.lock = [this](const std::string& identity) {
      locked.push_back(identity);
      // Keeps the count as it stands at this moment, so a test can tell preparing before the lock
      // (1) from preparing after it (0).
      preparedAtLock.push_back(prepared);
      return lockResult;
    };
    pieces.out = [this](std::string_view text) { out += text; };
    pieces.err = [this](std::string_view text) { err += text; };
  }

  int Run(const std::vector<std::string>& args) { return RunCommandLine(args, pieces); }

  FrontEndPieces pieces;
  InstanceLock::Result lockResult = InstanceLock::Result::Acquired;
  std::string demoSettings;  // set: the demo goes on to its run on these settings
  std::vector<std::string> ran;
  std::vector<StationRun> runs;
  std::vector<std::string> locked;
  int prepared = 0;                 // how often beforeLock ran
  std::vector<int> preparedAtLock;  // ... by the time of each lock
  std::string out, err;

 private:
  int Ran(const char* what, const StationRun& run) {
    ran.push_back(what);
    runs.push_back(run);
    return 0;
  }
};

const HostSystem* const kHosts[] = {&kLinuxHost, &kWindowsHost};

// The host is told apart by its address, so it must be one of the two global objects and not a
// copy. The path lies in the scratch folder because the default settings file is looked for beside
// the program.
std::string ProgramIn(const testing::ScratchFolder& folder, const HostSystem& host) {
  return folder.File(&host == &kWindowsHost ? "tavro.exe" : "tavro");
}

// The same cases run against both programs as processes; here each system's command line runs
// with stand-ins, so both are checked on either system, and what each case runs is seen directly.
TEST(CommandLineRun, EveryCaseOfTheTableOnEachSystem) {
  const auto cases = testing::ReadCommandLineCases(TAVRO_COMMAND_LINE_CASES);
  // An empty table would let the loops below pass without checking anything; the count of checked
  // cases guards in the same way against a table with no case for one host.
  ASSERT_FALSE(cases.empty());
  const std::vector<std::string> bridgeRuns = {"demo", "headless", "window"};
  for (const HostSystem* host : kHosts) {
    int checked = 0;
    for (const testing::CommandLineCase& c : cases) {
      if (!c.HoldsOn(host->name)) continue;
      SCOPED_TRACE(std::string(host->name) + " " + c.Name());
      testing::ScratchFolder folder;
      const std::string settings = folder.File("held.ini");
      WriteFile(settings, "; held by another copy\n[Rig1]\nUse=1\n");
      StandInFrontEnd frontEnd(*host, ProgramIn(folder, *host));
      const int status = frontEnd.Run(c.Args(settings));

      EXPECT_EQ(c.Judge(status, frontEnd.out, frontEnd.err), "");
      const bool bridge = std::find(bridgeRuns.begin(), bridgeRuns.end(), c.runs) != bridgeRuns.end();
      // A case whose `runs` is not one of the three bridge runs must start nothing at all.
      EXPECT_EQ(frontEnd.ran, bridge ? std::vector<std::string>{c.runs} : std::vector<std::string>{});
      // Only a run of the bridge takes the lock: help, errors and the port list run beside a copy.
      EXPECT_EQ(frontEnd.locked.size(), bridge ? 1u : 0u);
      EXPECT_EQ(ReadFile(settings), "; held by another copy\n[Rig1]\nUse=1\n");
      // The settings file must still be the folder's one entry, so a case that wrote a default
      // settings file or anything else beside it fails here.
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
      ++checked;
    }
    EXPECT_GT(checked, 0) << host->name;
  }
}

TEST(CommandLineRun, TheBridgeRunsOnTheNamedOrTheSystemsOwnSettingsWithTheLinesOptions) {
  for (const HostSystem* host : kHosts) {
    SCOPED_TRACE(host->name);
    testing::ScratchFolder folder;
    const std::string program = ProgramIn(folder, *host);
    StandInFrontEnd frontEnd(*host, program);
    ASSERT_EQ(frontEnd.Run({"--headless", "--status", "--rigctl", "0.0.0.0:4600"}), 0);
    ASSERT_EQ(frontEnd.runs.size(), 1u);
    const StationRun& run = frontEnd.runs[0];
    EXPECT_EQ(run.executablePath, program);
    // With no --settings on the line, the path falls to tavro.ini in the program's own folder.
    EXPECT_EQ(run.settingsPath, folder.File("tavro.ini"));
    EXPECT_TRUE(run.headless);
    EXPECT_TRUE(run.status);
    ASSERT_TRUE(run.rigctl.has_value());
    EXPECT_EQ(run.rigctl->address, "0.0.0.0");
    EXPECT_EQ(run.rigctl->port, 4600);
    ASSERT_EQ(frontEnd.locked.size(), 1u);
    EXPECT_EQ(frontEnd.locked[0], InstanceLock::Identity(program, CanonicalSettingsPath(run.settingsPath)));

    // A file named on the line, however it is spelled, is the one the bridge uses and locks.
    StandInFrontEnd named(*host, program);
    // The detour through "sub" spells the same file as station.ini. The lock identity is compared
    // with that of the plain spelling, since two copies started with different spellings must
    // still meet at one lock.
    const std::string spelled = folder.Path() + "/sub/../station.ini";
    ASSERT_EQ(named.Run({"--settings", spelled}), 0);
    ASSERT_EQ(named.runs.size(), 1u);
    EXPECT_EQ(named.runs[0].settingsPath, AbsoluteSettingsPath(spelled));
    EXPECT_FALSE(named.runs[0].headless);
    EXPECT_FALSE(named.runs[0].rigctl.has_value());
    EXPECT_EQ(named.locked[0], InstanceLock::Identity(program, CanonicalSettingsPath(folder.File("station.ini"))));
  }
}

TEST(CommandLineRun, ASecondCopyEndsSilentlyAndNoLockAtAllStillRuns) {
  testing::ScratchFolder folder;
  StandInFrontEnd second(kLinuxHost, ProgramIn(folder, kLinuxHost));
  // A lock held elsewhere ends the run with status 0 and no output, whereas a lock that cannot be
  // had at all does not keep the bridge from running.
  second.lockResult = InstanceLock::Result::HeldElsewhere;
  EXPECT_EQ(second.Run({"--headless"}), 0);
  EXPECT_TRUE(second.ran.empty());
  EXPECT_EQ(second.out + second.err, "");

  StandInFrontEnd unlocked(kLinuxHost, ProgramIn(folder, kLinuxHost));
  unlocked.lockResult = InstanceLock::Result::Unavailable;
  EXPECT_EQ(unlocked.Run({"--headless"}), 0);
  EXPECT_EQ(unlocked.ran, std::vector<std::string>{"headless"});
}

// The demo runs the window or the headless run on its own settings, with the line's options.
TEST(CommandLineRun, TheDemoGoesOnToTheRunTheLineAsksForOnItsOwnSettings) {
  for (const bool headless : {false, true}) {
    SCOPED_TRACE(headless);
    testing::ScratchFolder folder;
    StandInFrontEnd frontEnd(kLinuxHost, ProgramIn(folder, kLinuxHost));
    frontEnd.demoSettings = folder.File("demo/tavro.ini");
    std::vector<std::string> args = {"--demo", "--settings", folder.File("mine.ini")};
    if (headless) args.push_back("--headless");
    ASSERT_EQ(frontEnd.Run(args), 0);
    const std::vector<std::string> expected = {"demo", headless ? "headless" : "window"};
    EXPECT_EQ(frontEnd.ran, expected);
    // The first run is the demo as the line asked for it; the second is the one it went on to,
    // which must carry the demo's settings path instead of mine.ini.
    ASSERT_EQ(frontEnd.runs.size(), 2u);
    EXPECT_EQ(frontEnd.runs[1].settingsPath, frontEnd.demoSettings);
    // The lock stands for the operator's file, which the demo leaves alone.
    EXPECT_EQ(frontEnd.locked[0],
              InstanceLock::Identity(frontEnd.pieces.executablePath, CanonicalSettingsPath(folder.File("mine.ini"))));
  }
}

// Another program (a second copy, a test) takes the visible lock as the sign that this one runs,
// and may signal it at once: its termination handler must be in place by then.
TEST(CommandLineRun, TheBridgeIsReadyForASignalBeforeItsLockIsSeen) {
  struct Case {
    std::vector<std::string> args;
    std::vector<int> preparedAtLock;
  };
  // The expected list has one entry per lock taken: {1} means one lock with the preparation
  // already done once, and an empty list means no lock.
  const Case cases[] = {
      {{"--headless"}, {1}},
      {{}, {1}},
      {{"--list-ports"}, {}},
      {{"--help"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    testing::ScratchFolder folder;
    StandInFrontEnd frontEnd(kLinuxHost, ProgramIn(folder, kLinuxHost));
    std::vector<std::string> args = c.args;
    // The settings option goes after the case's own arguments, so the case without arguments still
    // runs the window, but on a file in the scratch folder.
    args.insert(args.end(), {"--settings", folder.File("mine.ini")});
    frontEnd.Run(args);
    EXPECT_EQ(frontEnd.preparedAtLock, c.preparedAtLock);
    // The total must equal the number of locks: a bridge run prepares exactly once, and the help
    // and the port list, which take no lock, do not prepare at all.
    EXPECT_EQ(frontEnd.prepared, static_cast<int>(c.preparedAtLock.size()));
  }
}

}  // namespace
}  // namespace tavro
