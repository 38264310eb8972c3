/*
 * Carries the rig ports' byte calls over TCP to a server, either one that runs elsewhere or a
 * rigctld started here as a child process. OpenPort starts a slot's link, and from then on it
 * moves only when a caller asks: Drive runs one round of connecting, sending and receiving through
 * Advance and Step. A failed round marks the link lost but keeps it in its slot, where repeated
 * Reopen calls can bring it back and ClosePort drops it. RigPortsByTransport sends a slot's calls
 * to these ports or to the serial ones.
 */
#include "riglink/network_ports.h"

#include <cstdio>

#include "protocols/rig_kinds.h"
#include "riglink/serial_port.h"

namespace tavro {

namespace {

constexpr const char* kCaption = "TAVRO";
constexpr const char* kLoopback = "127.0.0.1";
constexpr std::size_t kReadChunk = 4096;

bool IsRigSlot(int slot) { return slot >= 0 && slot < kRigCount; }

std::string OpenErrorText(int comIndex) {
  char text[128];
  std::snprintf(text, sizeof text, "%s open error        ", PortSlots::DeviceName(comIndex).c_str());
  return text;
}

std::string Seconds(std::chrono::milliseconds span) { return std::to_string(span.count() / 1000) + " s"; }

}  // namespace

// One slot's connection with its buffers and, for a server started here, its process. It outlives
// a loss, so that Reopen can use the looked-up address and a running child again.
struct NetworkPorts::Link {
  NetworkTarget target;
  std::string where;  // the entry as the operator wrote it, or the default server
  // The server's numeric address once its name was looked up, so a quiet retry never waits on
  // the resolver: names are looked up only when the operator opens the port.
  std::string dialHost;
  std::unique_ptr<IChildProcess> child;
  std::uint16_t childPort = 0;
  std::unique_ptr<ITcpClient> client;
  bool connected = false;
  IClock::TimePoint started{};  // when this connection was first tried
  IClock::TimePoint lastTry{};
  std::string in;
  // Bytes of `in` before this index are already handed out; they are erased when new ones arrive.
  std::size_t inPos = 0;
  std::string out;
  std::optional<IClock::TimePoint> owedSince;  // sent something, heard nothing since
  std::uint64_t bytesRead = 0;
  bool lost = false;
  bool missingProgram = false;

  std::size_t Waiting() const { return in.size() - inPos; }
  // Half a command or answer of the old connection must not run into the new one's traffic.
  void DropTraffic() {
    in.clear();
    inPos = 0;
    out.clear();
    owedSince.reset();
  }
};

const std::vector<hamlib::HamlibModel>& RigctldModels() {
  // Filled once, on the first call, which waits for the program's listing. An empty list from a
  // missing or failing program is kept as well until the process ends.
  static const std::vector<hamlib::HamlibModel> models = [] {
    const std::string program = FindProgram("rigctld");
    std::string listing, reason;
    if (program.empty() || !RunForOutput(program, {"-l"}, std::chrono::seconds(5), listing, reason)) return std::vector<hamlib::HamlibModel>{};
    return hamlib::ParseModelList(listing);
  }();
  return models;
}

std::string RigctldMissingText() {
  return "rigctld is not installed. On Debian install package libhamlib-utils; on Windows put rigctld.exe "
         "from Hamlib's zip on PATH or beside tavro.exe.";
}

std::vector<std::string> RigctldArguments(const NetworkTarget& target, std::uint16_t port) {
  // Listening on the loopback only: the server is this program's, not the network's.
  std::vector<std::string> args{"-m", std::to_string(target.model), "-r", target.device,
                                "-t", std::to_string(port),         "-T", kLoopback};
  if (target.speed > 0) {
    args.push_back("-s");
    args.push_back(std::to_string(target.speed));
  }
  return args;
}

NetworkServices SystemNetworkServices(IClock& clock) {
  return NetworkServices{clock, [] { return MakeTcpClient(); },
                         [](const std::string& program, const std::vector<std::string>& args, std::string& reason) {
                           return StartChildProcess(program, args, reason);
                         },
                         [](const std::string& name) { return FindProgram(name); }, [] { return FreeLoopbackPort(); }};
}

NetworkPorts::NetworkPorts(std::array<RigRow, kRigCount>& rows, IMessageBox& messages, const IProfile* profile,
                           NetworkServices services)
    : m_rows(rows), m_messages(messages), m_profile(profile), m_services(std::move(services)) {}

NetworkPorts::~NetworkPorts() {
  for (int slot = 0; slot < kRigCount; ++slot) ClosePort(slot);
}

bool NetworkPorts::Holds(int slot) const { return IsRigSlot(slot) && m_links[static_cast<std::size_t>(slot)]; }

// True means connected or still worth polling, false that `reason` tells why not. The lost flag is
// left to the callers.
bool NetworkPorts::Start(Link& link, std::string& reason) {
  const IClock::TimePoint now = m_services.clock.Now();
  link.DropTraffic();
  link.connected = false;
  link.client.reset();
  std::string host = link.dialHost.empty() ? link.target.host : link.dialHost;
  std::uint16_t port = link.target.port;
  const bool ours = link.target.kind == NetworkTarget::Kind::kStarted;
  if (ours) {
    std::string ended;
    // A child that still runs is used again on its old port, so a reconnect costs no new process.
    if (!link.child || !link.child->Running(ended)) {
      link.child.reset();
      const std::string program = m_services.findProgram("rigctld");
      link.missingProgram = program.empty();
      if (program.empty()) {
        reason = RigctldMissingText();
        return false;
      }
      link.childPort = m_services.freePort();
      if (link.childPort == 0) {
        reason = "no free port on this machine for rigctld";
        return false;
      }
      link.child = m_services.startChild(program, RigctldArguments(link.target, link.childPort), reason);
      if (!link.child) return false;
    }
    host = kLoopback;
    port = link.childPort;
  }
  link.started = link.lastTry = now;
  link.client = m_services.makeClient();
  const ITcpClient::Progress progress = link.client->Connect(host, port);
  // Noted whatever the outcome, so that a later Start passes the address in place of the name;
  // while it is empty, the name is used again.
  if (!ours && link.dialHost.empty()) link.dialHost = link.client->DialledAddress();
  switch (progress) {
    case ITcpClient::Progress::kConnected: link.connected = true; return true;
    case ITcpClient::Progress::kPending: return true;
    case ITcpClient::Progress::kFailed: break;
  }
  if (ours) return true;  // a rigctld just started does not listen yet; it is tried again shortly
  reason = link.client->LastError();
  link.client.reset();
  return false;
}

bool NetworkPorts::Advance(Link& link, std::string& reason) {
  if (Step(link, reason)) return true;
  // A rigctld of ours that died closed the connection as it went: its end is the better reason.
  std::string ended;
  if (link.child && !link.child->Running(ended)) {
    reason = "rigctld " + ended;
    link.child.reset();
  }
  return false;
}

// One round: look at the child, finish connecting, send what is queued, take what has arrived,
// then check for silence. True means the link may go on, even if it is not connected yet; in that
// case no traffic moved and `out` keeps waiting.
bool NetworkPorts::Step(Link& link, std::string& reason) {
  const IClock::TimePoint now = m_services.clock.Now();
  const bool ours = link.target.kind == NetworkTarget::Kind::kStarted;
  if (link.child) {
    std::string ended;
    if (!link.child->Running(ended)) {
      reason = "rigctld " + ended;
      link.child.reset();
      return false;
    }
  }
  if (!link.client) {
    reason = "not connected";
    return false;
  }
  if (!link.connected) {
    switch (link.client->Poll()) {
      case ITcpClient::Progress::kConnected: link.connected = true; break;
      case ITcpClient::Progress::kPending:
        if (now - link.started < kNetStartBound) return true;
        reason = "no connection within " + Seconds(kNetStartBound);
        return false;
      case ITcpClient::Progress::kFailed:
        // A failure to reach a server elsewhere ends the attempt at once. One started here may not
        // listen yet, so it is tried again until kNetStartBound has passed since `started`, which
        // the retries do not move.
        if (!ours || now - link.started >= kNetStartBound) {
          reason = ours ? "rigctld did not listen within " + Seconds(kNetStartBound) + ": " + link.client->LastError()
                        : link.client->LastError();
          return false;
        }
        if (now - link.lastTry < kNetRetryStep) return true;
        link.lastTry = now;
        link.client = m_services.makeClient();
        if (link.client->Connect(kLoopback, link.childPort) != ITcpClient::Progress::kConnected) return true;
        link.connected = true;
        break;
    }
  }
  while (!link.out.empty()) {
    const std::optional<std::size_t> taken = link.client->Write(link.out);
    if (!taken) {
      reason = link.client->LastError();
      return false;
    }
    // Nothing more is taken for now, so the rest waits for a later round. If 4 of 10 bytes are
    // taken, 6 stay queued and are offered again.
    if (*taken == 0) break;
    link.out.erase(0, *taken);
    // Set by the first unanswered send and not moved by later ones, so steady sending cannot hide
    // a silent server.
    if (!link.owedSince) link.owedSince = now;
  }
  char buffer[kReadChunk];
  for (;;) {
    const ITcpClient::ReadResult read = link.client->Read(buffer, sizeof buffer);
    if (read.ended) {
      reason = link.client->LastError();
      return false;
    }
    if (read.bytes == 0) break;
    // Done before appending, so that inPos is 0 when the bound below cuts the oldest bytes from
    // the front.
    if (link.inPos > 0) {
      link.in.erase(0, link.inPos);
      link.inPos = 0;
    }
    link.in.append(buffer, read.bytes);
    if (link.in.size() > kNetInBound) link.in.erase(0, link.in.size() - kNetInBound);
    link.bytesRead += read.bytes;
    link.owedSince.reset();
    // A short read is taken to mean that nothing more is waiting; a full buffer calls for another
    // read.
    if (read.bytes < sizeof buffer) break;
  }
  if (link.owedSince && now - *link.owedSince >= kNetSilenceBound) {
    reason = "no answer for " + Seconds(kNetSilenceBound);
    // Whatever it was doing, the server this program started is started afresh.
    link.child.reset();
    return false;
  }
  return true;
}

bool NetworkPorts::OpenPort(int slot) {
  if (!IsRigSlot(slot)) return false;
  auto& held = m_links[static_cast<std::size_t>(slot)];
  if (held && !held->lost) return true;
  held.reset();  // opened on purpose: whatever was lost before is forgotten
  const RigRow& row = m_rows[static_cast<std::size_t>(slot)];
  std::string reason;
  // Built outside the slot and moved in only on success, so a failed open leaves the port closed
  // and not lost.
  auto link = std::make_unique<Link>();
  const std::optional<NetworkTarget> target = MappedNetworkTarget(m_profile, row.com, reason);
  const std::string entry = m_profile && row.com >= 0 ? PortsEntry(*m_profile, row.com) : std::string();
  bool ok = target.has_value();
  if (ok) {
    link->target = *target;
    link->where = NetworkEntryText(*target);
    // Success may still mean connecting; a connection that never comes shows up later as a loss.
    ok = Start(*link, reason) && Advance(*link, reason);
  }
  if (ok) {
    held = std::move(link);
    return true;
  }
  std::string text = OpenErrorText(row.com) + "\n";
  if (link->missingProgram) {
    text += reason;
  } else {
    text += (entry.empty() ? link->where : entry) + ": " + reason;
  }
  m_messages.Show(text, kCaption, MessageIcon::Error);
  return false;
}

void NetworkPorts::ClosePort(int slot) {
  if (IsRigSlot(slot)) m_links[static_cast<std::size_t>(slot)].reset();
}

// The slot must hold a link. Flag and fault are set before the listener runs, so it can ask State
// and Fault. It must not close this slot, because the link is still used after it returns. A child
// still held is kept for Reopen.
void NetworkPorts::Lose(int slot, const std::string& reason) {
  Link& link = *m_links[static_cast<std::size_t>(slot)];
  link.lost = true;
  m_faults[static_cast<std::size_t>(slot)] = {link.where, reason};
  if (m_lossListener) m_lossListener(slot);
  link.client.reset();
  link.connected = false;
  link.DropTraffic();
}

void NetworkPorts::Drive(int slot) {
  // A link already lost is left alone, so one loss is reported once.
  if (!IsOpen(slot)) return;
  std::string reason;
  if (!Advance(*m_links[static_cast<std::size_t>(slot)], reason)) Lose(slot, reason);
}

PortState NetworkPorts::State(int slot) const {
  if (!Holds(slot)) return PortState::Closed;
  return m_links[static_cast<std::size_t>(slot)]->lost ? PortState::Lost : PortState::Open;
}

PortFault NetworkPorts::Fault(int slot) const {
  return IsRigSlot(slot) ? m_faults[static_cast<std::size_t>(slot)] : PortFault{};
}

void NetworkPorts::CheckDevice(int slot) { Drive(slot); }

// Meant to be called repeatedly: one call starts a connection, the next ones advance it, and a
// failure drops the client so that the call after starts anew. The link counts as lost until it is
// connected, and no message box is shown.
bool NetworkPorts::Reopen(int slot) {
  if (!Holds(slot)) return false;
  Link& link = *m_links[static_cast<std::size_t>(slot)];
  if (!link.lost) return true;
  std::string reason;
  if (!link.client && !Start(link, reason)) return false;
  if (!Advance(link, reason)) {
    link.client.reset();
    link.connected = false;
    return false;
  }
  if (!link.connected) return false;  // still connecting: the next round looks again
  link.lost = false;
  return true;
}

std::uint64_t NetworkPorts::HeardCount(int slot) {
  if (!IsOpen(slot)) return 0;
  const Link& link = *m_links[static_cast<std::size_t>(slot)];
  return link.bytesRead;
}

bool NetworkPorts::IsOpen(int slot) const { return Holds(slot) && !m_links[static_cast<std::size_t>(slot)]->lost; }

int NetworkPorts::BytesWaiting(int slot) {
  Drive(slot);
  // Asked again because Drive may just have lost the link.
  return IsOpen(slot) ? static_cast<int>(m_links[static_cast<std::size_t>(slot)]->Waiting()) : 0;
}

ByteRead NetworkPorts::ReadByte(int slot) {
  if (!IsOpen(slot)) return ByteRead::Failure();
  Link& link = *m_links[static_cast<std::size_t>(slot)];
  if (link.Waiting() == 0) Drive(slot);
  if (!IsOpen(slot)) return ByteRead::Failure();
  if (link.Waiting() == 0) return ByteRead::None();
  return ByteRead::Got(static_cast<std::uint8_t>(link.in[link.inPos++]));
}

// Returns 1 when the link is lost during this call and 0 otherwise, a slot that was not open
// included. Bytes gather in `out` until a line end: of "f" and a newline, the first call only
// queues and the second tries to send both.
int NetworkPorts::WriteByte(int slot, std::uint8_t byte) {
  if (!IsOpen(slot)) return 0;
  Link& link = *m_links[static_cast<std::size_t>(slot)];
  if (link.out.size() >= kNetOutBound) {
    Lose(slot, "the server takes nothing");
    return 1;
  }
  link.out.push_back(static_cast<char>(byte));
  // A command goes out whole, as soon as its line is complete.
  if (byte == '\n') Drive(slot);
  return IsOpen(slot) ? 0 : 1;
}

void NetworkPorts::PurgeReceive(int slot) {
  if (!IsOpen(slot)) return;
  Link& link = *m_links[static_cast<std::size_t>(slot)];
  // `out` and the silence count are left as they are: a command already sent still owes its
  // answer.
  link.in.clear();
  link.inPos = 0;
}

void NetworkPorts::PurgeAll(int slot) {
  if (!IsOpen(slot)) return;
  PurgeReceive(slot);
  m_links[static_cast<std::size_t>(slot)]->out.clear();
}

RigPortsByTransport::RigPortsByTransport(std::array<RigRow, kRigCount>& rows, std::unique_ptr<IRigPorts> serial,
                                         std::unique_ptr<NetworkPorts> network)
    : m_rows(rows), m_serial(std::move(serial)), m_network(std::move(network)) {}

RigPortsByTransport::~RigPortsByTransport() = default;

IRigPorts& RigPortsByTransport::For(int slot) const {
  // The held link decides, not the row's kind, so a kind changed while a port is open does not
  // turn calls away from it.
  if (m_network->Holds(slot)) return *m_network;
  return *m_serial;
}

bool RigPortsByTransport::OpenPort(int slot) {
  const bool network = IsRigSlot(slot) && KindTraits(m_rows[static_cast<std::size_t>(slot)].kind).transport ==
                                              Transport::kNetwork;
  if (network) return m_network->OpenPort(slot);
  return m_serial->OpenPort(slot);
}

void RigPortsByTransport::ClosePort(int slot) {
  // Both are closed, since the row's kind may have changed after the opening.
  m_network->ClosePort(slot);
  m_serial->ClosePort(slot);
}

void RigPortsByTransport::SetLossListener(LossListener listener) {
  // Copied here and moved on the next line; the other way round the serial ports could be given an
  // emptied listener.
  m_serial->SetLossListener(listener);
  m_network->SetLossListener(std::move(listener));
}

}  // namespace tavro
