#include "station/command_line.h"

#include "tavro_version.h"

namespace tavro {

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  for (std::size_t i = 0; i < args.size() && line.error.empty(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      line.help = true;
    } else if (arg == "--version") {
      line.version = true;
    } else if (arg == "--headless") {
      line.headless = true;
    } else if (arg == "--demo") {
      line.demo = true;
    } else if (arg == "--status") {
      line.status = true;
    } else if (arg == "--list-ports") {
      line.listPorts = true;
    } else if (arg == "--settings" || arg.rfind("--settings=", 0) == 0) {
      std::string value;
      if (arg == "--settings") {
        if (i + 1 >= args.size()) {
          line.error = "--settings needs a file name";
          break;
        }
        value = args[++i];
      } else {
        value = arg.substr(std::string_view("--settings=").size());
      }
      if (value.empty()) {
        line.error = "--settings needs a file name";
      } else if (!line.settingsPath.empty() && line.settingsPath != value) {
        line.error = "--settings given twice";
      } else {
        line.settingsPath = value;
      }
    } else if (arg == "--rigctl" || arg.rfind("--rigctl=", 0) == 0) {
      std::string value;
      if (arg == "--rigctl") {
        if (i + 1 < args.size()) value = args[++i];
      } else {
        value = arg.substr(std::string_view("--rigctl=").size());
      }
      line.rigctl = ParseRigctlEndpoint(value);
      if (!line.rigctl) line.error = "--rigctl needs [ADDRESS:]PORT";
    } else {
      line.error = "unknown argument: " + arg;
    }
  }
  return line;
}

std::string UsageText(std::string_view programName) {
  std::string text = "Usage: ";
  text += programName;
  text +=
      " [--settings FILE] [--headless [--status]] [--demo] [--rigctl [ADDRESS:]PORT]\n"
      "       ";
  text += programName;
  text +=
      " --list-ports [--settings FILE]\n"
      "\n"
      "TAVRO keeps up to three transceivers, HAMLOG and the remote-control panel on one\n"
      "frequency and mode.\n"
      "\n"
      "  --settings FILE  use FILE as the settings file instead of the .ini file beside the\n"
      "                   program (an installed copy without one there uses\n"
      "                   $XDG_CONFIG_HOME/tavro/tavro.ini, by default ~/.config/tavro/tavro.ini)\n"
      "  --headless       run without a window; every relayed change is printed as a line on\n"
      "                   standard output; a rig whose port is lost or back again is told\n"
      "                   as a line on standard error\n"
      "  --status         with --headless: print every rig's port state and when it was last\n"
      "                   heard as one line on standard error once a second\n"
      "  --list-ports     print the serial devices present, each with the [Ports] line that\n"
      "                   maps a COM name to it, and exit\n"
      "  --demo           start simulated rigs on pseudo-terminals and relay between them\n"
      "  --rigctl [ADDRESS:]PORT\n"
      "                   serve Hamlib's network rig control (rigctl -m 2) on PORT of ADDRESS\n"
      "                   (127.0.0.1 unless given) for this run, whatever section Rigctl says\n"
      "  --version        print the version and exit\n"
      "  --help           print this help and exit\n"
      "\n"
      "One copy runs per program path and settings file; a second start ends at once.\n";
  return text;
}

std::string VersionText() { return std::string(kNameAndVersion) + "\n"; }

}  // namespace tavro
