#pragma once
// One start of the program, whichever front end it is: the command line decides what runs
// (ChooseRun), and this carries it out with the pieces the front end lends: its window, its event
// loop for the run without one, the demo where the system has one, its ports and its output. The
// settings file is named here, the one-copy lock is taken here, and only the runs that start the
// bridge take it.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loggers/rigctl_settings.h"
#include "platform/instance_lock.h"
#include "platform/serial_port_list.h"
#include "station/command_line.h"
#include "station/host_system.h"

namespace tavro {

// Exit statuses besides 0 that the command line itself gives.
inline constexpr int kExitUsage = 2;

// What a run of the bridge gets from the command line.
struct StationRun {
  std::string executablePath;
  std::string settingsPath;
  std::optional<RigctlSettings> rigctl;
  bool headless = false;
  bool status = false;  // headless: every rig's link health once a second
};

struct FrontEndPieces {
  using Runner = std::function<int(const StationRun& run)>;

  std::string programName = "tavro";
  const HostSystem* host = &ThisHost();
  // The running program's full path: the lock's identity and the default settings file name it.
  std::string executablePath;

  Runner runWindow;
  Runner runHeadless;
  // Starts the simulated rigs and runs `run` (the window or the headless run) on the demo's own
  // settings; the status of that run, or of the failed start. Needed where the host has
  // pseudo-terminals.
  std::function<int(const StationRun& run, const Runner& then)> runDemo = {};
  // Called once a run of the bridge is decided, before the lock is taken: what must hold from the
  // moment another program can see the lock (a termination signal's handler) goes here.
  std::function<void()> beforeLock = {};

  // Left empty outside tests: the system's serial ports, the device a path names, the one-copy
  // lock, standard output and standard error.
  std::function<std::vector<SerialPortEntry>()> listPorts = {};
  std::function<std::string(const std::string& path)> resolveDevice = {};
  std::function<InstanceLock::Result(const std::string& identity)> lock = {};
  std::function<void(std::string_view text)> out = {};
  std::function<void(std::string_view text)> err = {};
};

// `args` excludes the program name. Returns the exit status.
int RunCommandLine(const std::vector<std::string>& args, const FrontEndPieces& pieces);

}  // namespace tavro
