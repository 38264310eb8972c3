#pragma once
// The bridge playing one Kenwood TS-2000 for a program that only talks to a radio through a
// serial port. No I/O here: a session takes the bytes the program sent and returns the bytes a
// TS-2000 would send back, and, when the program has turned auto-information on, the reports a
// TS-2000 sends of its own when the bridge's frequency or mode has moved.
//
// The radio it plays has one VFO, as the network server's has: VFO B, receive and transmit VFO
// all name it. Reads answer the bridge's present state; "FA…;"/"MD…;" ask the bridge for a change
// exactly as a network client's set does, and what no rig in use can take is refused with "?;",
// the TS-2000's own refusal. Keying is refused, as the network server refuses it.

#include <string>
#include <string_view>

#include "loggers/rigctl_protocol.h"
#include "protocols/kenwood.h"

namespace tavro::catport {

// The model number a TS-2000 answers "ID;" with.
inline constexpr int kTs2000Model = 19;

class Session {
 public:
  // `links` and what they point at outlive the session.
  explicit Session(rigctl::SessionLinks links) : m_links(links) {}

  // Takes received bytes in whatever pieces they arrive and returns the answers to the commands
  // they completed.
  std::string Receive(std::string_view bytes);
  // With auto-information on, the reports of what has changed since the program last heard of the
  // bridge's frequency and mode (by an answer or a report); empty when nothing has, or when
  // auto-information is off. Cheap to call on every change the bridge relays.
  std::string Changes();

  int AutoInfo() const { return m_autoInfo; }

 private:
  std::string Answer(const kenwood::Message& message);
  // The bridge's frequency in hertz and mode code as a TS-2000 shows them.
  std::uint64_t PresentHz() const;
  char PresentMode() const;
  std::string FrequencyAnswer(std::string_view vfo);
  std::string ModeAnswer();
  std::string StatusAnswer();
  std::string SetFrequency(std::string_view field);
  std::string SetMode(std::string_view field);

  rigctl::SessionLinks m_links;
  kenwood::MessageSplitter m_splitter;
  int m_autoInfo = kenwood::kAutoInfoOff;
  // What the program was last told, so a report goes out only for a change.
  std::uint64_t m_toldHz = 0;
  char m_toldMode = 0;
};

}  // namespace tavro::catport
