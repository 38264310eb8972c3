#pragma once
// The network rig-control protocol of Hamlib's rigctld, as its NET rigctl client (rig model 2)
// and the programs built on it speak it: one command a line, answered at once. Only the part a
// bridge can honour is served (frequency, mode, the single VFO, the open handshake); every other
// command is answered with Hamlib's report for an unavailable feature. No I/O here: a session
// takes the bytes a client sent and returns the bytes to send back.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "loggers/rigctl_link.h"
#include "protocols/rig_row.h"

namespace tavro::rigctl {

// Hamlib's result codes as they appear in "RPRT n" lines.
inline constexpr int kResultOk = 0;
inline constexpr int kResultInvalid = -1;       // RIG_EINVAL: an argument that cannot be used
inline constexpr int kResultProtocol = -8;      // RIG_EPROTO: a line that is no command at all
inline constexpr int kResultUnavailable = -11;  // RIG_ENAVAIL: a feature this bridge lacks
inline constexpr int kResultSecurity = -19;     // RIG_ESECURITY: the client has not given the password

// A command line longer than this (without its line end) is refused whole.
inline constexpr std::size_t kMaxLineBytes = 1024;

// What a session reads and asks of the bridge. `rows` are the rig rows of the rig-control page:
// a frequency that a rig in use cannot be set to is refused (RPRT -1), and so is a mode that a rig
// in use cannot take in any form (RPRT -11: clients show it as a feature the rig lacks).
// `passwordDigest`, when not empty, is what a client must send with "\password" before anything
// but the open handshake is served (password_digest.h).
struct SessionLinks {
  IRigctlLink& link;
  const std::array<RigRow, kRigCount>& rows;
  std::string passwordDigest{};
};

// Whether every rig in use can be set to this panel frequency (units of 10 Hz), each less its
// offset: a set that some rig cannot take is refused whole, by every front door of the bridge.
bool RigsTakeFrequency(const SessionLinks& links, std::int64_t freq10Hz);
// Whether the rigs in use can be sent this mode name of the link's vocabulary in some form.
bool RigsTakeMode(const SessionLinks& links, std::string_view name);

// The state of one client's conversation that outlives a line.
struct SessionState {
  bool passwordGiven = false;  // the client sent the right "\password"
  bool quit = false;        // the client said "q": nothing more is read, the connection ends
};

// The answer to one command line (without its line end), exactly as sent; empty for a blank or
// comment line, which Hamlib's server leaves unanswered too.
std::string AnswerLine(std::string_view line, const SessionLinks& links, SessionState& state);

// One client's byte stream cut into lines, with the bounds a server needs: a line longer than
// kMaxLineBytes is answered with a protocol error and skipped up to its end, a line holding
// control or non-ASCII bytes likewise, and nothing is read after "q".
class Session {
 public:
  explicit Session(SessionLinks links) : m_links(links) {}

  // Takes received bytes and returns the answers to the lines they completed.
  std::string Receive(std::string_view bytes);

  // The client has ended its sending side: a last line without its line end is answered as
  // Hamlib's server answers it.
  std::string EndOfInput();

  bool QuitRequested() const { return m_state.quit; }
  // Whether the client has sent at least one complete line.
  bool HasSpoken() const { return m_spoken; }
  // How many lines the client has ended, and whether it holds part of one more.
  std::size_t LinesEnded() const { return m_linesEnded; }
  bool HasUnfinishedLine() const { return m_discarding || !m_line.empty(); }

 private:
  SessionLinks m_links;
  SessionState m_state;
  std::string m_line;
  bool m_discarding = false;  // inside an over-long line, waiting for its end
  bool m_spoken = false;
  std::size_t m_linesEnded = 0;
};

}  // namespace tavro::rigctl
