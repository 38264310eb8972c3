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
      " [--settings FILE] [--headless] [--demo] [--rigctl [ADDRESS:]PORT]\n"
      "\n"
      "TAVRO keeps up to three transceivers, HAMLOG and the remote-control panel on one\n"
      "frequency and mode.\n"
      "\n"
      "  --settings FILE  use FILE as the settings file instead of the .ini file beside the\n"
      "                   program\n"
      "  --headless       run without a window; every relayed change is printed as a line on\n"
      "                   standard output\n"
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
