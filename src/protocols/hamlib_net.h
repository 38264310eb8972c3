#pragma once
// The client side of Hamlib's network protocol (rigctld, gqrx's remote control, SDR++'s rigctl
// server): one command per line, answered in order. `f` is answered by the frequency in hertz,
// `m` by the mode and the passband on two lines, a set command by "RPRT 0"; a command that fails
// is answered by "RPRT -n" alone. Pure: builders return text, the reader takes bytes.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocols/civ.h"

namespace tavro::hamlib {

inline constexpr std::string_view kAskFrequency = "f\n";
inline constexpr std::string_view kAskMode = "m\n";
// Hamlib takes frequencies as hertz in a double; the bridge carries up to 20 GHz (the panel's
// range), so a value beyond it has no field here either way.
inline constexpr double kMaxFrequencyMHz = 20'000.0;
// A line longer than any answer to f or m is garbage; it is dropped up to its end.
inline constexpr std::size_t kMaxLine = 80;
// Answers still owed at most: one poll (two) and a few changes sent meanwhile.
inline constexpr std::size_t kMaxOwed = 16;

// "F 14074000\n"; nothing for a frequency below zero or beyond kMaxFrequencyMHz. Whole hertz.
std::optional<std::string> BuildSetFrequency(double dialMHz);
// "M USB 0\n" for a mode of this program's vocabulary (the passband 0 keeps the radio's own);
// nothing for a mode Hamlib has no name for. "SSB" becomes the sideband of `dialMHz`.
std::optional<std::string> BuildSetMode(std::string_view mode, double dialMHz);

// The frequency text of an answer to `f` ("14074000", "14074000.000000"), truncated to 10 Hz as
// every rig's display text is; nothing for a line that is no frequency.
std::optional<std::string> FrequencyText(std::string_view line);
// This program's mode name for Hamlib's mode name; the empty name for one it has none for.
std::string ModeName(std::string_view hamlibMode);

// One radio of `rigctl -l` / `rigctld -l`.
struct HamlibModel {
  int number = 0;
  std::string maker;
  std::string model;
};
// The radios of such a listing, in its order: its header names the columns, each line below it
// is one radio; lines that are not (the backends' start-up chatter) are skipped.
std::vector<HamlibModel> ParseModelList(std::string_view listing);

// What the client waits for, in the order it asked.
enum class Owed { kFrequency, kMode, kAck };

// Splits the byte stream into lines and pairs them with the answers owed. Stale lines (an "RPRT 0"
// that no set command is owed for, a passband after a reset) are dropped, never taken for a value.
class ReplyReader {
 public:
  // Something is asked: its answer is owed. False when too many are owed already (the server
  // does not answer): the caller then sends nothing.
  bool Expect(Owed owed);
  bool Owes() const { return !m_owed.empty(); }
  std::size_t OwedCount() const { return m_owed.size(); }
  bool OwesPoll() const;  // an answer to f or m is still owed
  // Forgets what is owed and the partial line: the connection is new.
  void Reset();
  // One byte of the stream; a completed line may decode a frequency or a mode.
  Decoded Take(std::uint8_t byte);

 private:
  Decoded TakeLine(std::string_view line);

  std::deque<Owed> m_owed;
  std::string m_line;
  bool m_overlong = false;
  bool m_passbandNext = false;  // the mode's name came; its passband line follows
};

}  // namespace tavro::hamlib
