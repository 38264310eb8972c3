/*
 * Turns a text file of command-line cases into records and checks a finished run against them.
 * ReadCommandLineCases builds the list in file order, each field line filling the case opened
 * last. A driver then asks HoldsOn whether the case applies, starts the program itself with Args,
 * and hands the outcome to Judge, which gathers every mismatch into one text. The runs field is
 * only carried for the caller; Judge does not look at it.
 */
#pragma once
// The command line's cases (tests/station/command_line_cases.txt, whose head says the format),
// as the C++ drivers read them; tests/windows/end_to_end.sh reads the same file.

#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::testing {

struct CommandLineCase {
  int line = 0;  // where the case starts in the file
  std::vector<std::string> args;
  std::string host;  // empty: everywhere
  // Stays -1 when the case has no status line, and Judge compares it like any other value.
  int status = -1;
  std::string runs;
  std::vector<std::string> out, notOut, err;

  bool HoldsOn(std::string_view hostName) const { return host.empty() || host == hostName; }
  // The arguments with SETTINGS replaced by `settingsPath`.
  std::vector<std::string> Args(const std::string& settingsPath) const {
    std::vector<std::string> args = this->args;
    for (std::string& arg : args)
      for (auto at = arg.find("SETTINGS"); at != std::string::npos; at = arg.find("SETTINGS", at + settingsPath.size()))
        arg.replace(at, 8, settingsPath);
    return args;
  }
  std::string Name() const {
    std::string name = "line " + std::to_string(line) + ":";
    for (const std::string& arg : args) name += " " + arg;
    return name;
  }
  // What is wrong with one run's outcome; empty when it is as the case says.
  std::string Judge(int gotStatus, const std::string& gotOut, const std::string& gotErr) const {
    std::string wrong;
    if (gotStatus != status) wrong += "status " + std::to_string(gotStatus) + ", not " + std::to_string(status) + "\n";
    JudgeStream("standard output", gotOut, out, notOut, wrong);
    JudgeStream("standard error", gotErr, err, {}, wrong);
    return wrong;
  }

 private:
  static bool AnyLineMatches(const std::string& text, const std::string& pattern) {
    const std::regex re(pattern, std::regex::extended);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      // Text with CRLF line ends would otherwise keep the '\r', and a pattern ending in $ would
      // not match.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // A search, not a full match: the pattern may hit any part of the line unless it carries ^
      // or $.
      if (std::regex_search(line, re)) return true;
    }
    return false;
  }
  static void JudgeStream(const char* name, const std::string& text, const std::vector<std::string>& has,
                          const std::vector<std::string>& lacks, std::string& wrong) {
    std::string here;
    // Without a wanted pattern the stream must be silent, even if the case lists not-out patterns.
    if (has.empty() && !text.empty()) here += std::string(name) + " should be empty\n";
    for (const std::string& re : has)
      if (!AnyLineMatches(text, re)) here += std::string(name) + " has no line matching " + re + "\n";
    for (const std::string& re : lacks)
      if (AnyLineMatches(text, re)) here += std::string(name) + " has a line matching " + re + "\n";
    if (!here.empty()) wrong += here + "--- " + std::string(name) + ":\n" + text + "---\n";
  }
};

// Every case of the file; throws when the file cannot be read or holds a line it does not know.
inline std::vector<CommandLineCase> ReadCommandLineCases(const std::string& path) {
  std::vector<CommandLineCase> cases;
  std::ifstream file(path);
  if (!file) throw std::runtime_error("cannot read " + path);
  int number = 0;
  for (std::string line; std::getline(file, line);) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto start = line.find_first_not_of(' ');
    if (start == std::string::npos || line[start] == '#') continue;
    const auto space = line.find(' ', start);
    // For "status 2", start is 0 and space is 6, giving key "status" and value "2". With no space
    // the count wraps to a huge number, which substr cuts at the line's end.
    const std::string key = line.substr(start, space - start);
    const std::string value = space == std::string::npos ? std::string() : line.substr(space + 1);
    if (key == "case") {
      cases.push_back({});
      cases.back().line = number;
      std::istringstream words(value);
      // Splits on whitespace alone; quotes have no meaning, so an argument cannot contain a space.
      for (std::string word; words >> word;) cases.back().args.push_back(word);
      continue;
    }
    if (cases.empty()) throw std::runtime_error(path + ":" + std::to_string(number) + ": outside a case");
    CommandLineCase& c = cases.back();
    // A repeated host, status or runs overwrites the earlier one, while out, not-out and err
    // accumulate.
    if (key == "host") c.host = value;
    else if (key == "status") c.status = std::stoi(value);
    else if (key == "runs") c.runs = value;
    else if (key == "out") c.out.push_back(value);
    else if (key == "not-out") c.notOut.push_back(value);
    else if (key == "err") c.err.push_back(value);
    else throw std::runtime_error(path + ":" + std::to_string(number) + ": unknown field " + key);
  }
  return cases;
}

}  // namespace tavro::testing
