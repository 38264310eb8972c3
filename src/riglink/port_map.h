#pragma once
// Section `Ports` of the settings: which device each COM name opens. The one place that reads and
// writes the section, and suggests the line that maps a COM name to a detected device, for
// `--list-ports` and the rig page's port chooser.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile.h"
#include "platform/serial_port_list.h"
#include "protocols/hamlib_net.h"

namespace tavro {

inline constexpr int kMappableComNames = 50;  // COM1..COM50, as the selector offers them

// The device COM name `comIndex` opens: its Ports entry, else /dev/ttyS<n-1>; empty for none.
std::string MappedDevicePath(const IProfile* profile, int comIndex);
// The Ports entry of a COM name, empty when it has none.
std::string PortsEntry(const IProfile& profile, int comIndex);
// Maps COM name `comIndex` to `device`; an empty device unmaps the name, which then opens its
// default device again. A key the file holds already keeps the file's spelling. False when no COM
// name is chosen or the entry could not be stored.
bool WritePortsEntry(IProfile& profile, int comIndex, std::string_view device);

// A network rig's entry: `tcp:HOST:PORT` for a server that runs already (an IPv6 host in
// brackets), `hamlib:MODEL:DEVICE[:SPEED]` for a rigctld this program starts in front of the
// radio on DEVICE. A COM name without an entry reaches a rigctld on this machine's default port.
inline constexpr std::uint16_t kRigctldDefaultPort = 4532;
struct NetworkTarget {
  enum class Kind { kServer, kStarted };
  Kind kind = Kind::kServer;
  std::string host = "127.0.0.1";    // kServer
  std::uint16_t port = kRigctldDefaultPort;  // kServer
  int model = 0;                     // kStarted: Hamlib's model number (rigctl -l)
  std::string device;                // kStarted: the radio's serial device
  int speed = 0;                     // kStarted: bit/s, 0 for the model's default
};
// Nothing, with why in `why`, for a text that is neither form.
std::optional<NetworkTarget> ParseNetworkEntry(std::string_view entry, std::string& why);
// The entry's text, as ParseNetworkEntry reads it back.
std::string NetworkEntryText(const NetworkTarget& target);
// The target COM name `comIndex` reaches for a network rig: its entry, else the default server.
std::optional<NetworkTarget> MappedNetworkTarget(const IProfile* profile, int comIndex, std::string& why);

// One choice of a COM selector's menu: what it shows and the entry it writes (empty: removes it).
struct PortChoice {
  std::string text;
  std::string entry;
  std::vector<std::string> submenus;  // where it stands: empty at the menu's top, else submenu titles
};
// The COM selector's menu for a row reached over `network` or a serial line. Serial: the devices
// present. Network: the usual servers on this machine (rigctld and SDR++ on 4532, gqrx on 7356)
// and, for each device present, a rigctld this program starts there, for the model the COM name's
// entry names (Hamlib's dummy, model 1, until the operator writes his own from rigctl -l). Both:
// the removal of an existing entry last. With Hamlib's `models` (rigctld -l), each device also has
// a submenu of them by maker, so the operator picks his radio there.
std::vector<PortChoice> PortChoices(bool network, int comIndex, const IProfile& profile,
                                    const std::vector<SerialPortEntry>& ports,
                                    const std::vector<hamlib::HamlibModel>& models = {});

// What an entry names a detected port by: its stable name where it has one, which stays when the
// kernel numbers the devices anew.
const std::string& PortsValueFor(const SerialPortEntry& port);

struct PortSuggestion {
  SerialPortEntry port;
  int comIndex = -1;  // the COM name that opens it or would
  bool mapped = false;  // its Ports entry exists already (or the default reaches it)
  std::string line;   // "COM3=/dev/serial/by-id/usb-..."
};

// For each detected port: the COM name that opens it already (a Ports entry naming it or its
// stable name, or the default /dev/ttyS name), else the lowest COM name that opens nothing present
// and is not suggested for another port. The line names the stable name where there is one.
// `resolve` follows links (ResolveDevicePath), so a mapping written either way is recognised.
std::vector<PortSuggestion> SuggestPorts(const std::vector<SerialPortEntry>& ports, const IProfile& profile,
                                         const std::function<std::string(const std::string&)>& resolve);

// What `tavro --list-ports` prints.
std::string ListPortsText(const std::vector<PortSuggestion>& suggestions);

}  // namespace tavro
