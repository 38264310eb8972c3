/*
 * Reads the program's arguments, decides which single run they ask for and writes the help and
 * version texts. ParseCommandLine only records what was given and stops at the first error;
 * ChooseRun then weighs the combination against an ordered table of rules, with the host's
 * abilities in view. The same host data decides whether the help mentions the demo, so help and
 * rules agree.
 */
#include "station/command_line.h"

#include "tavro_version.h"

namespace tavro {

// Options before an error stay set in the result, so a caller has to look at `error` first, as the
// first run rule does.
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
      // rfind with position 0 can match only at the start, which makes it a prefix test.
      line.listPorts = true;
    } else if (arg == "--settings" || arg.rfind("--settings=", 0) == 0) {
      std::string value;
      if (arg == "--settings") {
        if (i + 1 >= args.size()) {
          line.error = "--settings needs a file name";
          break;
        }
        // The next argument is taken whatever it looks like: "--settings --demo" names a file
        // "--demo" and starts no demo.
        value = args[++i];
      } else {
        value = arg.substr(std::string_view("--settings=").size());
      }
      // Repeating the same path is accepted; only a different second path is an error. An empty
      // value, as in "--settings=", counts as no file name.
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
        // With no argument left the value stays empty, and ParseRigctlEndpoint decides whether
        // that will do.
        if (i + 1 < args.size()) value = args[++i];
      } else {
        value = arg.substr(std::string_view("--rigctl=").size());
      }
      // A later --rigctl replaces an earlier one, unlike --settings.
      line.rigctl = ParseRigctlEndpoint(value);
      if (!line.rigctl) line.error = "--rigctl needs [ADDRESS:]PORT";
    } else {
      line.error = "unknown argument: " + arg;
    }
  }
  return line;
}

namespace {

// One row of the decision table. `applies` is a plain function pointer, so the lambdas in the
// table must capture nothing; all they need comes in as the line and the host.
struct RunRule {
  bool (*applies)(const CommandLine& line, const HostSystem& host);
  RunStep step;
  std::string_view error;  // Usage only; empty: the parser's own words
};

// In this order: a line that cannot be read is never half obeyed, and whatever ends the program
// at once (help, listing) wins over what would start the bridge.
constexpr RunRule kRunRules[] = {
    {[](const CommandLine& l, const HostSystem&) { return !l.error.empty(); }, RunStep::Usage, {}},
    {[](const CommandLine& l, const HostSystem&) { return l.help; }, RunStep::Help, {}},
    {[](const CommandLine& l, const HostSystem&) { return l.version; }, RunStep::Version, {}},
    {[](const CommandLine& l, const HostSystem&) { return l.listPorts; }, RunStep::ListPorts, {}},
    // The window shows the same beside each rig row; a report asked for there would go unseen.
    {[](const CommandLine& l, const HostSystem&) { return l.status && !l.headless; }, RunStep::Usage,
     "--status goes with --headless"},
    {[](const CommandLine& l, const HostSystem& h) { return l.demo && !h.pseudoTerminals; }, RunStep::NoDemo, {}},
    {[](const CommandLine& l, const HostSystem&) { return l.demo; }, RunStep::Demo, {}},
    {[](const CommandLine& l, const HostSystem&) { return l.headless; }, RunStep::Headless, {}},
};

struct HelpRow {
  std::string_view option;
  std::string_view text;  // lines end in '\n' but the last
  bool needsPseudoTerminals = false;
};

// The option's text starts in this column; a longer option puts it on the next line.
constexpr std::size_t kHelpTextColumn = 19;

// Lays out one option with its text in a column of its own, indenting each further line of the
// text to match.
void AppendHelpRow(std::string& help, std::string_view option, std::string_view text) {
  std::string line = "  " + std::string(option);
  // At least two blanks must separate option and text. "--settings FILE" makes 17 characters with
  // its indent, and 17 + 2 just fits the 19; "--rigctl [ADDRESS:]PORT" makes 25 and gets a line to
  // itself, after which the cleared line becomes pure indent.
  if (line.size() + 2 > kHelpTextColumn) {
    help += line + "\n";
    line.clear();
  }
  line.resize(kHelpTextColumn, ' ');
  help += line;
  // Each round writes one line of the text. A text ending in '\n' would add a line of blanks,
  // hence the rule on HelpRow::text.
  for (std::size_t from = 0;;) {
    const std::size_t end = text.find('\n', from);
    help += text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
    help += '\n';
    if (end == std::string_view::npos) break;
    help += std::string(kHelpTextColumn, ' ');
    from = end + 1;
  }
}

}  // namespace

RunChoice ChooseRun(const CommandLine& line, const HostSystem& host) {
  // Order settles combinations: "--help --status" gives Help although --status alone is refused,
  // and "--headless --demo" gives Demo where pseudo-terminals exist.
  for (const RunRule& rule : kRunRules) {
    if (!rule.applies(line, host)) continue;
    RunChoice choice{rule.step, std::string(rule.error)};
    // Only the parser's rule has Usage with no words of its own, so the parser's error is filled
    // in here.
    if (rule.step == RunStep::Usage && choice.error.empty()) choice.error = line.error;
    return choice;
  }
  // The default RunChoice is the window.
  return {};
}

std::string UsageText(std::string_view programName, const HostSystem& host) {
  // Built on each call because the settings text comes from the host. The rows only view their
  // texts, which need to last until the function returns.
  const HelpRow rows[] = {
      {"--settings FILE", host.settingsHelp},
      {"--headless",
       "run without a window; every relayed change is printed as a line on\n"
       "standard output; a rig whose port is lost or back again is told\n"
       "as a line on standard error"},
      {"--status",
       "with --headless: print every rig's port state and when it was last\n"
       "heard as one line on standard error once a second"},
      {"--list-ports",
       "print the serial devices present, each with the [Ports] line that\n"
       "maps a COM name to it, and exit"},
      {"--demo", "start simulated rigs on pseudo-terminals and relay between them", true},
      {"--rigctl [ADDRESS:]PORT",
       "serve Hamlib's network rig control (rigctl -m 2) on PORT of ADDRESS\n"
       "(127.0.0.1 unless given) for this run, whatever section Rigctl says"},
      {"--version", "print the version and exit"},
      {"--help", "print this help and exit"},
  };
  std::string text = "Usage: ";
  text += programName;
  text += " [--settings FILE] [--headless [--status]]";
  if (host.pseudoTerminals) text += " [--demo]";
  // "or:" as GNU programs write it, so the manual page takes both lines as its synopsis.
  text += " [--rigctl [ADDRESS:]PORT]\n   or: ";
  text += programName;
  text +=
      " --list-ports [--settings FILE]\n"
      "\n"
      "TAVRO keeps up to three transceivers, HAMLOG and the remote-control panel on one\n"
      "frequency and mode.\n"
      "\n";
  for (const HelpRow& row : rows) {
    // Leaves out the demo's row under the same condition that keeps it out of the synopsis above.
    if (row.needsPseudoTerminals && !host.pseudoTerminals) continue;
    AppendHelpRow(text, row.option, row.text);
  }
  text += "\nOne copy runs per program path and settings file; a second start ends at once.\n";
  return text;
}

std::string VersionText() { return std::string(kNameAndVersion) + "\n"; }

}  // namespace tavro
