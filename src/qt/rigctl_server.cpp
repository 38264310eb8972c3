#include "qt/rigctl_server.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <utility>

#include "platform/clock.h"
#include "platform/tcp_sockets.h"
#include "qt/qt_timer_service.h"

namespace tavro {

namespace {

// Qt reads no further ahead of the server than this, so a flood waits in the system's buffers
// instead of in this process.
constexpr qint64 kReadBuffer = 16 * 1024;

void Notify(std::function<void()> handler) {
  // A copy: the handler may destroy the connection that holds the original.
  if (handler) handler();
}

class QtTcpConnection final : public ITcpConnection {
 public:
  explicit QtTcpConnection(QTcpSocket* socket) : m_socket(socket) {
    m_socket->setReadBufferSize(kReadBuffer);
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  }
  ~QtTcpConnection() override { Close(); }
  QtTcpConnection(const QtTcpConnection&) = delete;
  QtTcpConnection& operator=(const QtTcpConnection&) = delete;

  void Subscribe(Events events) override {
    m_events = std::move(events);
    QObject::connect(m_socket, &QTcpSocket::readyRead, &m_context, [this] {
      if (!m_pulling) Notify(m_events.readable);
    });
    // Qt reports these from inside a write too; queued, they reach the server from the loop.
    QObject::connect(
        m_socket, &QTcpSocket::bytesWritten, &m_context, [this] { Notify(m_events.writable); }, Qt::QueuedConnection);
    // What the peer sent before it went may still be read; Read then tells the end.
    QObject::connect(
        m_socket, &QTcpSocket::disconnected, &m_context, [this] { Notify(m_events.readable); }, Qt::QueuedConnection);
  }

  ReadResult Read(char* buffer, std::size_t capacity) override {
    if (!m_socket) return {0, true};
    // Qt's buffer holds only what the loop has already taken from the system; what has arrived
    // since is taken in here without waiting, so a read never misses bytes that are there.
    if (m_socket->bytesAvailable() == 0) {
      m_pulling = true;  // the server is reading already: no second call into it from Qt's signal
      m_socket->waitForReadyRead(0);
      m_pulling = false;
      if (!m_socket) return {0, true};
    }
    const qint64 n = m_socket->read(buffer, static_cast<qint64>(capacity));
    if (n > 0) return {static_cast<std::size_t>(n), false};
    return {0, !Connected()};
  }

  std::optional<std::size_t> Write(std::string_view bytes) override {
    if (!Connected()) return std::nullopt;
    const qint64 n = m_socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
    if (n < 0) return std::nullopt;
    // Handed to the system at once, so what Qt still holds is what the peer leaves unread, not
    // what this loop has not yet got round to sending.
    m_socket->flush();
    return static_cast<std::size_t>(n);
  }

  std::size_t Queued() const override { return Connected() ? static_cast<std::size_t>(m_socket->bytesToWrite()) : 0; }

  void Close() override {
    if (!m_socket) return;
    QTcpSocket* socket = std::exchange(m_socket, nullptr);
    QObject::disconnect(socket, nullptr, &m_context, nullptr);
    socket->abort();
    // Deleted later: this may run inside one of the socket's own signals.
    socket->deleteLater();
  }

 private:
  bool Connected() const { return m_socket && m_socket->state() == QAbstractSocket::ConnectedState; }

  QPointer<QTcpSocket> m_socket;  // owned by the listener's object, which may go first
  QObject m_context;              // ends the socket's calls into this, posted ones too, with it
  Events m_events;
  bool m_pulling = false;
};

class QtTcpListener final : public ITcpListener {
 public:
  QtTcpListener() = default;
  ~QtTcpListener() override { Close(); }
  QtTcpListener(const QtTcpListener&) = delete;
  QtTcpListener& operator=(const QtTcpListener&) = delete;

  ListenResult Listen(const std::string& address, std::uint16_t port, int backlog, AcceptHandler onAccept,
                      std::string& reason) override {
    Close();
    QHostAddress host;
    if (!host.setAddress(QString::fromStdString(address))) return ListenResult::kNotAnAddress;
    m_server = new QTcpServer(&m_owner);
    m_server->setMaxPendingConnections(backlog);
    if (!m_server->listen(host, port)) {
      reason = m_server->errorString().toStdString();
      Close();
      return ListenResult::kFailed;
    }
    m_onAccept = std::move(onAccept);
    QObject::connect(m_server, &QTcpServer::newConnection, &m_owner, [this] { Accept(); });
    return ListenResult::kListening;
  }

  std::uint16_t Port() const override { return m_server ? m_server->serverPort() : 0; }

  void Close() override {
    if (!m_server) return;
    m_server->close();
    delete std::exchange(m_server, nullptr);
  }

 private:
  void Accept() {
    while (m_server && m_server->hasPendingConnections()) {
      QTcpSocket* socket = m_server->nextPendingConnection();
      if (!socket) break;
      // Not the server's: closing the listener leaves the connections alone.
      socket->setParent(&m_owner);
      m_onAccept(std::make_unique<QtTcpConnection>(socket));
    }
  }

  QObject m_owner;  // the server and every socket it accepted
  QTcpServer* m_server = nullptr;
  AcceptHandler m_onAccept;
};

}  // namespace

std::unique_ptr<RigctlServer> MakeTcpRigctlServer(rigctl::SessionLinks links, RigctlServer::Limits limits) {
  return std::make_unique<RigctlServer>(std::make_unique<QtTcpListener>(), std::make_unique<QtTimerService>(),
                                        RealClock(), links, limits);
}

RigctlListenerFactory TcpRigctlListeners() {
  return [](rigctl::SessionLinks links) -> std::unique_ptr<IRigctlListener> { return MakeTcpRigctlServer(links); };
}

}  // namespace tavro
