#include "qt/rigctl_server.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace tavro {

// Received bytes are taken in pieces of this size at most, so a flood is answered piece by piece
// and the output bound is checked between them.
constexpr qint64 kReadChunk = 16 * 1024;

struct RigctlServer::Client {
  Client(QTcpSocket* s, rigctl::SessionLinks links) : socket(s), session(links) {}
  QTcpSocket* socket;
  rigctl::Session session;
  QTimer* silence = nullptr;
};

RigctlServer::RigctlServer(rigctl::SessionLinks links, Limits limits) : m_links(links), m_limits(limits) {}

RigctlServer::~RigctlServer() { Close(); }

bool RigctlServer::Listen(const std::string& address, std::uint16_t port, std::string& error) {
  Close();
  QHostAddress host;
  if (address == "localhost") {
    host = QHostAddress(QHostAddress::LocalHost);
  } else if (!host.setAddress(QString::fromStdString(address))) {
    error = "\"" + address + "\" is not an IP address";
    return false;
  }
  m_listener = new QTcpServer(this);
  // Refused connections beyond the limit are closed by Accept; the backlog only has to absorb bursts.
  m_listener->setMaxPendingConnections(m_limits.maxClients + 4);
  if (!m_listener->listen(host, port)) {
    error = m_listener->errorString().toStdString();
    delete m_listener;
    m_listener = nullptr;
    return false;
  }
  connect(m_listener, &QTcpServer::newConnection, this, [this] { Accept(); });
  return true;
}

void RigctlServer::Close() {
  while (!m_clients.empty()) Drop(m_clients.back()->socket);
  if (m_listener) {
    m_listener->close();
    delete m_listener;
    m_listener = nullptr;
  }
}

std::uint16_t RigctlServer::Port() const { return m_listener ? m_listener->serverPort() : 0; }

void RigctlServer::Accept() {
  while (m_listener && m_listener->hasPendingConnections()) {
    QTcpSocket* socket = m_listener->nextPendingConnection();
    if (!socket) break;
    if (ClientCount() >= m_limits.maxClients) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    // The server, not the listener, owns its clients, so closing the listener leaves them alone.
    socket->setParent(this);
    socket->setReadBufferSize(kReadChunk);
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    auto client = std::make_unique<Client>(socket, m_links);
    Client* raw = client.get();
    raw->silence = new QTimer(socket);
    raw->silence->setSingleShot(true);
    connect(raw->silence, &QTimer::timeout, this, [this, socket] { DropIfSilent(socket); });
    raw->silence->start(m_limits.silentClientTimeout);
    connect(socket, &QTcpSocket::readyRead, this, [this, raw] { Serve(*raw); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { Drop(socket); });
    m_clients.push_back(std::move(client));
  }
}

void RigctlServer::Serve(Client& client) {
  QTcpSocket* socket = client.socket;
  while (socket->bytesAvailable() > 0 && !client.session.QuitRequested()) {
    const QByteArray bytes = socket->read(kReadChunk);
    if (bytes.isEmpty()) break;
    const std::string answers = client.session.Receive(std::string_view(bytes.constData(), bytes.size()));
    if (client.session.HasSpoken()) client.silence->stop();
    if (!answers.empty()) socket->write(answers.data(), static_cast<qint64>(answers.size()));
    // Handed to the system at once, so what is still held here is what the client leaves unread,
    // not what this loop has not yet got round to sending.
    socket->flush();
    if (socket->bytesToWrite() > m_limits.maxUnsentBytes) {
      Drop(socket);
      return;
    }
  }
  // After "q" the answer is sent and the connection closed; this may drop the client at once.
  if (client.session.QuitRequested()) socket->disconnectFromHost();
}

void RigctlServer::DropIfSilent(QTcpSocket* socket) {
  // A line that arrived while the event loop was busy elsewhere is not silence: whether a client
  // spoke in time must not depend on how soon this loop got round to reading it. Waiting no time,
  // this takes in what the system holds and serves it (the connection may be dropped meanwhile).
  socket->waitForReadyRead(0);
  const auto it = std::find_if(m_clients.begin(), m_clients.end(),
                               [socket](const std::unique_ptr<Client>& c) { return c->socket == socket; });
  if (it != m_clients.end() && !(*it)->session.HasSpoken()) Drop(socket);
}

void RigctlServer::Drop(QTcpSocket* socket) {
  const auto it = std::find_if(m_clients.begin(), m_clients.end(),
                               [socket](const std::unique_ptr<Client>& c) { return c->socket == socket; });
  if (it == m_clients.end()) return;
  (*it)->silence->stop();
  m_clients.erase(it);
  socket->disconnect(this);
  socket->abort();
  // Deleted later: this may run inside one of the socket's own signals.
  socket->deleteLater();
}

RigctlListenerFactory TcpRigctlListeners() {
  return [](rigctl::SessionLinks links) -> std::unique_ptr<IRigctlListener> {
    return std::make_unique<RigctlServer>(links);
  };
}

}  // namespace tavro
