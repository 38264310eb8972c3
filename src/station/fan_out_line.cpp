/*
 * Turns one fan-out into a timestamped text line and writes finished lines to standard output.
 * Formatting and writing are separate steps, so a caller can send the text elsewhere.
 */
#include "station/fan_out_line.h"

#include <array>
#include <cstdio>
#include <ctime>

#include "platform/local_time.h"

namespace tavro {

namespace {

constexpr std::array<std::string_view, 5> kSourceNames = {"Rig1", "Rig2", "Rig3", "HAMLOG", "panel"};

std::string_view OrDash(std::string_view text) { return text.empty() ? std::string_view("-") : text; }

}  // namespace

std::string_view SourceName(int winner) {
  // The sign is checked before the cast, which would turn -1 into a huge index; 3 gives "HAMLOG"
  // and 5 gives "?".
  if (winner < 0 || winner >= static_cast<int>(kSourceNames.size())) return "?";
  return kSourceNames[static_cast<std::size_t>(winner)];
}

std::string FormatFanOutLine(std::chrono::system_clock::time_point when, int winner, std::string_view mode,
                             std::string_view freq) {
  using namespace std::chrono;
  const auto sinceEpoch = when.time_since_epoch();
  // Rounding down keeps the milliseconds within 0 to 999 even before the epoch: -0.5 s gives
  // second -1 and 500 ms, where truncation would give -500.
  const auto secs = floor<seconds>(sinceEpoch);
  const auto millis = duration_cast<milliseconds>(sinceEpoch - secs).count();
  const std::tm local = LocalTime(static_cast<std::time_t>(secs.count()));
  char stamp[40];
  const std::size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
  std::snprintf(stamp + n, sizeof stamp - n, ".%03d", static_cast<int>(millis));

  std::string line = stamp;
  line += ' ';
  line += SourceName(winner);
  line += ' ';
  line += OrDash(mode);
  line += ' ';
  line += OrDash(freq);
  return line;
}

void WriteLineToStdout(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace tavro
