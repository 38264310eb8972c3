// tavro-kmwpc: plays the companion program KMWpc on the local message bus (window class
// "KMWpcOperateClass").
//
//   tavro-kmwpc [--hidden] [--hang]
//
// First line on standard output: "window KMWpcOperateClass". Then one line per message received:
// "kmwpc CW 14.074000" for the mode-and-frequency message, "message 0x... N bytes" for others.
// Standard input: "quit".

#include <cstdio>
#include <string>

#include "standin.h"

namespace {

using tavro::CopyDataView;
using tavro::ReplyToSender;
using namespace tavro::loggersim;

constexpr std::uint32_t kModeAndFrequency = 1234;

}  // namespace

int main(int argc, char** argv) {
  StandInOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--hidden") {
      options.hidden = true;
    } else if (arg == "--hang") {
      options.hang = true;
    } else {
      std::fputs("usage: tavro-kmwpc [--hidden] [--hang]\n", stderr);
      return 2;
    }
  }
  return RunStandIn(
      "tavro-kmwpc", "KMWpcOperateClass",
      [](const CopyDataView& message, const ReplyToSender&) -> std::int64_t {
        if (message.code == kModeAndFrequency) {
          PrintLine("kmwpc " + TextOf(message));
          return 1;
        }
        PrintUnknown(message);
        return 0;
      },
      options, [](const std::string& line) { std::fprintf(stderr, "tavro-kmwpc: unknown command: %s\n", line.c_str()); });
}
