#include "station/rigctl_server.h"

#include <algorithm>
#include <optional>

namespace tavro {

namespace {

// Received bytes are taken in pieces of this size at most, so a flood is answered piece by piece
// and the bound on unsent answers is checked between them.
constexpr std::size_t kReadChunk = 16 * 1024;
// Connections beyond the cap are accepted only to be closed; the backlog only has to absorb bursts.
constexpr int kExtraBacklog = 4;

}  // namespace

struct RigctlServer::Client {
  Client(std::unique_ptr<ITcpConnection> c, rigctl::SessionLinks links, IClock::TimePoint now)
      : connection(std::move(c)), session(links), lineSince(now) {}
  std::unique_ptr<ITcpConnection> connection;
  rigctl::Session session;
  // Since when the client owes the end of a line: from its connection for the first, from the
  // first byte of a later one; none while it is between lines.
  std::optional<IClock::TimePoint> lineSince;
  std::string unsent;      // answers the connection has not taken yet
  bool finishing = false;  // nothing more is answered; closed once every answer is out
};

RigctlServer::RigctlServer(std::unique_ptr<ITcpListener> sockets, std::unique_ptr<ITimerService> timers,
                           const IClock& clock, rigctl::SessionLinks links, Limits limits)
    : m_sockets(std::move(sockets)),
      m_timers(std::move(timers)),
      m_silence(*m_timers, kSilenceTimer),
      m_clock(clock),
      m_links(links),
      m_limits(limits),
      m_buffer(kReadChunk) {}

RigctlServer::~RigctlServer() { Close(); }

bool RigctlServer::Listen(const std::string& address, std::uint16_t port, std::string& error) {
  Close();
  const std::string numeric = address == "localhost" ? std::string("127.0.0.1") : address;
  std::string reason;
  const auto result = m_sockets->Listen(
      numeric, port, m_limits.maxClients + kExtraBacklog,
      [this](std::unique_ptr<ITcpConnection> connection) { Accept(std::move(connection)); }, reason);
  switch (result) {
    case ITcpListener::ListenResult::kListening:
      return true;
    case ITcpListener::ListenResult::kNotAnAddress:
      error = "\"" + address + "\" is not an IP address";
      return false;
    case ITcpListener::ListenResult::kFailed:
      break;
  }
  error = reason;
  return false;
}

std::uint16_t RigctlServer::Port() const { return m_sockets->Port(); }

void RigctlServer::Close() {
  while (!m_clients.empty()) Remove(*m_clients.back());
  m_sockets->Close();
}

void RigctlServer::Accept(std::unique_ptr<ITcpConnection> connection) {
  if (ClientCount() >= m_limits.maxClients) {
    connection->Close();
    return;
  }
  auto client = std::make_unique<Client>(std::move(connection), m_links, m_clock.Now());
  Client* raw = client.get();
  raw->connection->Subscribe({[this, raw] { Serve(*raw); }, [this, raw] { Flush(*raw); }});
  m_clients.push_back(std::move(client));
  ArmSilenceTimer();
}

void RigctlServer::Serve(Client& client) {
  for (;;) {
    const ITcpConnection::ReadResult read = client.connection->Read(m_buffer.data(), m_buffer.size());
    if (read.bytes == 0) {
      // A peer that has sent its last line still gets the answers to it, even to a line it
      // left without its end.
      if (read.ended) {
        if (!client.finishing) client.unsent += client.session.EndOfInput();
        Finish(client);
      }
      return;
    }
    // After "q" nothing more is answered; what still comes is read all the same, so the close
    // does not find it unread and reset the connection with answers still on their way.
    if (client.finishing) continue;
    const std::size_t linesBefore = client.session.LinesEnded();
    const bool wasOwing = client.lineSince.has_value();
    client.unsent += client.session.Receive(std::string_view(m_buffer.data(), read.bytes));
    if (client.session.LinesEnded() != linesBefore) client.lineSince.reset();
    if (client.session.HasUnfinishedLine() && !client.lineSince) client.lineSince = m_clock.Now();
    if (wasOwing != client.lineSince.has_value() || client.session.LinesEnded() != linesBefore) ArmSilenceTimer();
    if (!Flush(client)) return;
    if (Unsent(client) > m_limits.maxUnsentBytes) {
      Remove(client);
      return;
    }
    if (client.session.QuitRequested() && !Finish(client)) return;
  }
}

bool RigctlServer::Flush(Client& client) {
  while (!client.unsent.empty()) {
    const std::optional<std::size_t> taken = client.connection->Write(client.unsent);
    if (!taken) {
      Remove(client);
      return false;
    }
    if (*taken == 0) break;  // the rest goes when the connection says it takes more
    client.unsent.erase(0, *taken);
  }
  if (!client.finishing || Unsent(client) > 0) return true;
  // Read away what came after the last line, for the same reason as in Serve.
  while (client.connection->Read(m_buffer.data(), m_buffer.size()).bytes > 0) {
  }
  Remove(client);
  return false;
}

bool RigctlServer::Finish(Client& client) {
  client.finishing = true;
  return Flush(client);
}

void RigctlServer::Remove(Client& client) {
  const auto it = std::find_if(m_clients.begin(), m_clients.end(),
                               [&client](const std::unique_ptr<Client>& c) { return c.get() == &client; });
  if (it == m_clients.end()) return;
  const std::unique_ptr<Client> gone = std::move(*it);
  m_clients.erase(it);
  gone->connection->Close();
  ArmSilenceTimer();
}

std::size_t RigctlServer::Unsent(const Client& client) const {
  return client.unsent.size() + client.connection->Queued();
}

void RigctlServer::ArmSilenceTimer() {
  std::optional<IClock::TimePoint> first;
  for (const auto& client : m_clients) {
    if (client->lineSince) first = std::min(first.value_or(*client->lineSince), *client->lineSince);
  }
  if (!first) {
    m_silence.Cancel();
    return;
  }
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*first + m_limits.silentClientTimeout - m_clock.Now());
  m_silence.After(std::max(left, std::chrono::milliseconds(0)), [this] { DropSilentClients(); });
}

void RigctlServer::DropSilentClients() {
  const IClock::TimePoint now = m_clock.Now();
  std::vector<Client*> overdue;
  for (const auto& client : m_clients) {
    if (client->lineSince && now - *client->lineSince >= m_limits.silentClientTimeout) overdue.push_back(client.get());
  }
  for (Client* client : overdue) {
    // A line that arrived while the loop was busy elsewhere is not silence: whether a client spoke
    // in time must not hang on how soon the loop got round to reading it. Serving may remove it.
    if (!Holds(client)) continue;
    Serve(*client);
    if (Holds(client) && client->lineSince && now - *client->lineSince >= m_limits.silentClientTimeout)
      Remove(*client);
  }
  ArmSilenceTimer();
}

bool RigctlServer::Holds(const Client* client) const {
  return std::any_of(m_clients.begin(), m_clients.end(),
                     [client](const std::unique_ptr<Client>& c) { return c.get() == client; });
}

}  // namespace tavro
