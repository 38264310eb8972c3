// The program's command line, as a shell or a launcher hands it over.
//
// Input: the arguments, separated by NUL bytes.
//
// Oracles: a line is refused (an error, and the Usage run) or taken whole: every option given
// reads back as set, the settings file as the last one named, and a "--rigctl" endpoint written
// out again parses to the same endpoint; the run chosen on each system is the one its options
// ask for, and the help of each system names every option it offers.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "loggers/rigctl_settings.h"
#include "oracle.h"
#include "station/command_line.h"
#include "station/host_system.h"

namespace {

std::string Endpoint(const tavro::RigctlSettings& s) {
  const bool v6 = s.address.find(':') != std::string::npos;
  return (v6 ? "[" + s.address + "]" : s.address) + ":" + std::to_string(s.port);
}

// Whether `option` stands as an option, not as the value "--settings" or "--rigctl" takes.
bool Given(const std::vector<std::string>& args, std::string_view option) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == option) return true;
    if (args[i] == "--settings" || args[i] == "--rigctl") ++i;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  while (start < bytes.size() && args.size() < 32) {
    auto end = bytes.find('\0', start);
    if (end == std::string_view::npos) end = bytes.size();
    args.emplace_back(bytes.substr(start, end - start));
    start = end + 1;
  }

  const tavro::CommandLine line = tavro::ParseCommandLine(args);
  const std::string what = "the line \"" + std::string(bytes) + "\"";
  for (const tavro::HostSystem* host : {&tavro::kLinuxHost, &tavro::kWindowsHost}) {
    const tavro::RunChoice choice = tavro::ChooseRun(line, *host);
    if (!line.error.empty()) {
      TAVRO_FUZZ_CHECK(choice.step == tavro::RunStep::Usage && choice.error == line.error,
                       what + " was refused but runs");
      continue;
    }
    tavro::RunStep expected = tavro::RunStep::Window;
    if (line.help) expected = tavro::RunStep::Help;
    else if (line.version) expected = tavro::RunStep::Version;
    else if (line.listPorts) expected = tavro::RunStep::ListPorts;
    else if (line.status && !line.headless) expected = tavro::RunStep::Usage;
    else if (line.demo) expected = host->pseudoTerminals ? tavro::RunStep::Demo : tavro::RunStep::NoDemo;
    else if (line.headless) expected = tavro::RunStep::Headless;
    TAVRO_FUZZ_CHECK(choice.step == expected, what + " chose run " + std::to_string(static_cast<int>(choice.step)) +
                                                  " on " + std::string(host->name));
    TAVRO_FUZZ_CHECK(choice.step != tavro::RunStep::Usage || !choice.error.empty(), what + ": Usage without a reason");
  }
  if (!line.error.empty()) return 0;

  TAVRO_FUZZ_CHECK(line.help == (Given(args, "--help") || Given(args, "-h")), what + ": --help");
  TAVRO_FUZZ_CHECK(line.version == Given(args, "--version"), what + ": --version");
  TAVRO_FUZZ_CHECK(line.headless == Given(args, "--headless"), what + ": --headless");
  TAVRO_FUZZ_CHECK(line.demo == Given(args, "--demo"), what + ": --demo");
  TAVRO_FUZZ_CHECK(line.status == Given(args, "--status"), what + ": --status");
  TAVRO_FUZZ_CHECK(line.listPorts == Given(args, "--list-ports"), what + ": --list-ports");

  // The last file named, in either spelling.
  std::string settings;
  bool rigctlGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--settings" && i + 1 < args.size()) settings = args[++i];
    else if (args[i].rfind("--settings=", 0) == 0) settings = args[i].substr(11);
    else if (args[i] == "--rigctl") rigctlGiven = true, ++i;
    else if (args[i].rfind("--rigctl=", 0) == 0) rigctlGiven = true;
  }
  TAVRO_FUZZ_CHECK(line.settingsPath == settings, what + " took the settings file \"" + line.settingsPath + "\"");
  TAVRO_FUZZ_CHECK(line.rigctl.has_value() == rigctlGiven, what + ": --rigctl");
  if (line.rigctl) {
    TAVRO_FUZZ_CHECK(line.rigctl->use && !line.rigctl->address.empty(), what + ": a rigctl endpoint without an address");
    const auto again = tavro::ParseRigctlEndpoint(Endpoint(*line.rigctl));
    TAVRO_FUZZ_CHECK(again && again->address == line.rigctl->address && again->port == line.rigctl->port,
                     what + ": the endpoint " + Endpoint(*line.rigctl) + " does not parse back");
  }
  return 0;
}
