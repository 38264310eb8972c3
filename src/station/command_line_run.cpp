#include "station/command_line_run.h"

#include <cstdio>

#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/profile_file.h"
#include "platform/settings_path.h"
#include "riglink/port_map.h"

namespace tavro {

namespace {

void WriteTo(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

// The pieces a front end leaves to the system.
FrontEndPieces WithSystemDefaults(FrontEndPieces pieces) {
  if (!pieces.listPorts) pieces.listPorts = [] { return ListSerialPorts(); };
  if (!pieces.resolveDevice) pieces.resolveDevice = ResolveDevicePath;
  if (!pieces.out) pieces.out = [](std::string_view text) { WriteTo(stdout, text); };
  if (!pieces.err) pieces.err = [](std::string_view text) { WriteTo(stderr, text); };
  return pieces;
}

int ListPorts(const std::string& settingsPath, const FrontEndPieces& pieces) {
  StderrMessageBox messages;
  const ProfileFile profile(settingsPath, &messages);
  pieces.out(ListPortsText(SuggestPorts(pieces.listPorts(), profile, pieces.resolveDevice)));
  return 0;
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, const FrontEndPieces& given) {
  const FrontEndPieces pieces = WithSystemDefaults(given);
  const std::string& name = pieces.programName;
  const CommandLine line = ParseCommandLine(args);
  RunChoice choice = ChooseRun(line, *pieces.host);
  if (choice.step == RunStep::Demo && !pieces.runDemo) choice.step = RunStep::NoDemo;
  switch (choice.step) {
    case RunStep::Usage:
      pieces.err(name + ": " + choice.error + "\nTry '" + name + " --help'.\n");
      return kExitUsage;
    case RunStep::Help:
      pieces.out(UsageText(name, *pieces.host));
      return 0;
    case RunStep::Version:
      pieces.out(VersionText());
      return 0;
    case RunStep::NoDemo:
      pieces.err(name + ": the demo needs pseudo-terminals, which " + std::string(pieces.host->name) +
                 " does not have\n");
      return kExitUsage;
    case RunStep::ListPorts:
    case RunStep::Demo:
    case RunStep::Headless:
    case RunStep::Window:
      break;
  }

  StationRun run{.executablePath = pieces.executablePath,
                 .settingsPath = line.settingsPath.empty() ? pieces.host->defaultSettingsPath(pieces.executablePath)
                                                           : AbsoluteSettingsPath(line.settingsPath),
                 .rigctl = line.rigctl,
                 .headless = line.headless,
                 .status = line.status};
  // Listing reads the settings but changes nothing, so it runs beside a running copy.
  if (choice.step == RunStep::ListPorts) return ListPorts(run.settingsPath, pieces);

  // An installed program keeps its settings in the user's configuration folder, which a first
  // start may have to make before the first save.
  if (line.settingsPath.empty()) PrepareSettingsFolder(run.settingsPath);

  // One copy per program and settings file: a second start on the same file, however it is
  // spelled, ends here, silently and successfully, so two copies never overwrite each other's
  // settings. When no lock can be made at all, the program runs without one.
  if (pieces.beforeLock) pieces.beforeLock();
  InstanceLock lock;
  const std::string identity = InstanceLock::Identity(run.executablePath, CanonicalSettingsPath(run.settingsPath));
  const InstanceLock::Result locked = pieces.lock ? pieces.lock(identity) : lock.Acquire(identity);
  if (locked == InstanceLock::Result::HeldElsewhere) return 0;

  UsePreciseTimers();
  const FrontEndPieces::Runner bridge = [&pieces](const StationRun& r) {
    return r.headless ? pieces.runHeadless(r) : pieces.runWindow(r);
  };
  if (choice.step == RunStep::Demo) return pieces.runDemo(run, bridge);
  return bridge(run);
}

}  // namespace tavro
