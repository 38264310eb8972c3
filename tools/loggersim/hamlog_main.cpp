// tavro-hamlog: plays the logging program HAMLOG on the local message bus (window class "TThwin").
//
//   tavro-hamlog [--freq MHZ] [--mode NAME] [--hidden] [--hang] [--answer-bytes N] [--delay MS] [--verbose]
//
// It answers the requests for its mode and frequency by sending the text back before its result,
// and takes the mode and frequency it is sent. First line on standard output: "window TThwin".
// Then one line per message received, decoded: "set-mode CW", "set-freq 14.074000", and with
// --verbose also "ask-mode" and "ask-freq"; anything else as "message 0x... N bytes".
// Standard input, one command a line:
//   freq X    the operator types a frequency (MHz) into the log
//   mode Y    the operator picks a mode
//   hide      the window is hidden ("hidden"), show: shown again ("shown")
//   quit
// --hidden: the window is not visible. --hang: it never answers. --answer-bytes N: answers are
// padded with blanks to N bytes. --delay MS: every message is handled that many milliseconds late,
// as a busy logger would.

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "standin.h"

namespace {

using tavro::CopyDataView;
using tavro::ReplyToSender;
using namespace tavro::loggersim;

constexpr std::uint32_t kAskMode = 0x10006B;
constexpr std::uint32_t kAskFreq = 0x10006A;
constexpr std::uint32_t kSetMode = 0x100007;
constexpr std::uint32_t kSetFreq = 0x100006;

struct Log {
  std::mutex mutex;
  std::string freq = "14.074";
  std::string mode = "USB";
  std::size_t answerBytes = 0;
  std::size_t delayMs = 0;
  bool verbose = false;
};

void Usage() {
  std::fputs(
      "usage: tavro-hamlog [--freq MHZ] [--mode NAME] [--hidden] [--hang] [--answer-bytes N] [--delay MS] "
      "[--verbose]\n",
      stderr);
}

std::int64_t Answer(Log& log, const std::string& text, const ReplyToSender& reply) {
  std::string answer = text;
  if (answer.size() < log.answerBytes) answer.append(log.answerBytes - answer.size(), ' ');
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(answer.data());
  return reply(0, {bytes, answer.size()}) ? 1 : 0;
}

std::int64_t Handle(Log& log, const CopyDataView& message, const ReplyToSender& reply) {
  if (log.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(log.delayMs));
  std::unique_lock lock(log.mutex);
  switch (message.code) {
    case kAskMode: {
      if (log.verbose) PrintLine("ask-mode");
      const std::string mode = log.mode;
      lock.unlock();
      return Answer(log, mode, reply);
    }
    case kAskFreq: {
      if (log.verbose) PrintLine("ask-freq");
      const std::string freq = log.freq;
      lock.unlock();
      return Answer(log, freq, reply);
    }
    case kSetMode:
      log.mode = TextOf(message);
      PrintLine("set-mode " + log.mode);
      return 1;
    case kSetFreq:
      log.freq = TextOf(message);
      PrintLine("set-freq " + log.freq);
      return 1;
    default:
      PrintUnknown(message);
      return 0;
  }
}

}  // namespace

int main(int argc, char** argv) {
  Log log;
  StandInOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--hidden") {
      options.hidden = true;
    } else if (arg == "--hang") {
      options.hang = true;
    } else if (arg == "--verbose") {
      log.verbose = true;
    } else if ((arg == "--freq" || arg == "--mode" || arg == "--answer-bytes" || arg == "--delay") && i + 1 < argc) {
      const std::string value = argv[++i];
      if (arg == "--freq") {
        log.freq = value;
      } else if (arg == "--mode") {
        log.mode = value;
      } else {
        std::size_t& number = arg == "--delay" ? log.delayMs : log.answerBytes;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
        if (ec != std::errc{} || end != value.data() + value.size()) {
          Usage();
          return 2;
        }
      }
    } else {
      Usage();
      return 2;
    }
  }

  return RunStandIn(
      "tavro-hamlog", "TThwin",
      [&log](const CopyDataView& message, const ReplyToSender& reply) { return Handle(log, message, reply); },
      options, [&log](const std::string& line) {
        std::lock_guard lock(log.mutex);
        if (line.rfind("freq ", 0) == 0) {
          log.freq = line.substr(5);
        } else if (line.rfind("mode ", 0) == 0) {
          log.mode = line.substr(5);
        } else {
          std::fprintf(stderr, "tavro-hamlog: unknown command: %s\n", line.c_str());
        }
      });
}
