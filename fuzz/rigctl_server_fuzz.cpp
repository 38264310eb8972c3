// The rig-control server's handling of its connections, through the policy every front end
// shares, on the socket seam and a fake clock: many clients at once, lines in pieces, clients
// that stop reading, end their sending side, break off or say nothing.
//
// Input: a run of steps, each a byte: its low three bits the step, the rest which client.
//   0 a client connects (odd clients on a connection that holds what the system has no room for)
//   1 it sends the next byte's low five bits plus one bytes of the input
//   2 it ends its sending side          3 it reads, making room for the next byte times 8 bytes
//   4 its line breaks                   5 the next byte times 50 ms pass
//   6 it stops reading                  7 it sends a whole line of a few usual requests
//
// Oracles: the server holds exactly the clients that are not closed, never more than its cap;
// what a client has received is always the start of what a session of its own answers to its
// lines (nothing for a line not yet ended); a client that reads everything and ends its side, or
// says "q", is closed with every answer delivered; a client that has not sent one whole line
// by the deadline is closed.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fake_sockets.h"
#include "oracle.h"
#include "station/rigctl_server.h"
#include "support/fakes.h"

namespace {

using namespace std::chrono_literals;
using tavro::fuzz::Peer;

constexpr int kMaxClients = 3;
constexpr std::size_t kMaxUnsent = 512;
constexpr auto kSilence = 1000ms;

class FixedLink final : public tavro::IRigctlLink {
 public:
  std::string CurrentFrequencyText() const override { return "14.074000"; }
  std::string CurrentMode() const override { return "USB"; }
  void RequestFrequency10Hz(std::int64_t) override {}
  void RequestMode(const std::string&) override {}
};

// The server owns its timer service; the harness keeps the clock's.
class LentTimers final : public tavro::ITimerService {
 public:
  explicit LentTimers(tavro::ITimerService& timers) : m_timers(timers) {}
  void SetTimer(int id, std::chrono::milliseconds period, Handler handler) override {
    m_timers.SetTimer(id, period, std::move(handler));
  }
  void KillTimer(int id) override { m_timers.KillTimer(id); }
  bool IsRunning(int id) const override { return m_timers.IsRunning(id); }

 private:
  tavro::ITimerService& m_timers;
};

struct Client {
  std::shared_ptr<Peer> peer;
  std::string sent;
  tavro::IClock::TimePoint connected;
  // A session of the client's own, fed every byte the client sends: what the server's may answer.
  std::unique_ptr<tavro::rigctl::Session> reference;
  std::string answers;
};

constexpr std::array<std::string_view, 8> kLines = {"f\n", "m\n", "v\n", "q\n", "\\chk_vfo\n", "\\dump_state\n",
                                                    "F 14074000\r\n", "t\n"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FixedLink link;
  std::array<tavro::RigRow, tavro::kRigCount> rows{};
  tavro::testing::FakeClock clock;
  tavro::testing::ClockedTimers timers(clock);
  auto listener = std::make_unique<tavro::fuzz::PeerListener>();
  tavro::fuzz::PeerListener* sockets = listener.get();
  tavro::RigctlServer::Limits limits;
  limits.maxClients = kMaxClients;
  limits.maxUnsentBytes = kMaxUnsent;
  limits.silentClientTimeout = kSilence;
  tavro::RigctlServer server(std::move(listener), std::make_unique<LentTimers>(timers), clock,
                             tavro::rigctl::SessionLinks{link, rows}, limits);
  std::string error;
  if (!server.Listen("127.0.0.1", 4532, error)) tavro::fuzz::Broken("the server listens", error);

  std::vector<Client> clients;
  // The answers to a client's whole lines, taken in one piece by a session of its own.
  auto answered = [&](Client& c, bool* spoke = nullptr, bool* quit = nullptr) {
    if (spoke) *spoke = c.reference->HasSpoken();
    if (quit) *quit = c.reference->QuitRequested();
    return c.answers;
  };
  auto sends = [&](Client& c, std::string_view bytes) {
    c.sent += bytes;
    if (!c.reference->QuitRequested()) c.answers += c.reference->Receive(bytes);
  };

  std::size_t at = 0;
  auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
  while (at < size && clients.size() < 64) {
    const std::uint8_t step = next();
    const int op = step & 7;
    if (op == 0) {
      const bool full = server.ClientCount() >= kMaxClients;
      clients.push_back({sockets->Connect((step >> 3) & 1), {}, clock.Now(),
                         std::make_unique<tavro::rigctl::Session>(tavro::rigctl::SessionLinks{link, rows}), {}});
      TAVRO_FUZZ_CHECK(clients.back().peer->closed == full, "a connection beyond the cap was served, or one within refused");
      continue;
    }
    if (op == 5) {
      timers.RunFor(std::chrono::milliseconds(50 * next()));
    } else if (!clients.empty()) {
      Client& c = clients[(step >> 3) % clients.size()];
      Peer& peer = *c.peer;
      const bool open = !peer.closed;
      const bool readsAll = peer.room >= Peer::kPlenty / 2 && peer.held.empty() && !peer.broken;
      switch (op) {
        case 1: {
          const std::size_t n = std::min<std::size_t>((next() & 31) + 1, size - at);
          const std::string_view piece(reinterpret_cast<const char*>(data + at), n);
          at += n;
          if (open) sends(c, piece);
          peer.Send(piece);
          break;
        }
        case 2:
          peer.EndSending();
          // A last line without its line end is answered once the client has ended its side.
          if (open && !c.reference->QuitRequested()) c.answers += c.reference->EndOfInput();
          if (open && readsAll) {
            TAVRO_FUZZ_CHECK(peer.closed, "a client that ended its side, with every answer read, stays open");
            TAVRO_FUZZ_CHECK(peer.received == answered(c), "a client that ended its side received \"" + peer.received +
                                                              "\" of \"" + answered(c) + "\"");
          }
          break;
        case 3:
          peer.MakeRoom(8u * next());
          break;
        case 4:
          peer.broken = true;
          peer.Fire(true);
          break;
        case 6:
          peer.room = 0;
          break;
        case 7: {
          const std::string_view line = kLines[(step >> 3) % kLines.size()];
          if (open) sends(c, line);
          peer.Send(line);
          break;
        }
        default:
          break;
      }
      if (open && readsAll && !peer.closed && (op == 1 || op == 7)) {
        bool quit = false;
        const std::string all = answered(c, nullptr, &quit);
        TAVRO_FUZZ_CHECK(!quit, "a client that said \"q\" and read every answer stays open");
        TAVRO_FUZZ_CHECK(peer.received == all, "a reading client received \"" + peer.received + "\" of \"" + all + "\"");
      }
    }

    int open = 0;
    for (Client& c : clients) {
      if (c.peer->closed) continue;
      ++open;
      bool spoke = false;
      const std::string all = answered(c, &spoke);
      TAVRO_FUZZ_CHECK(all.compare(0, c.peer->received.size(), c.peer->received) == 0,
                       "a client received \"" + c.peer->received + "\", which its lines \"" + c.sent +
                           "\" do not begin with: \"" + all + "\"");
      TAVRO_FUZZ_CHECK(spoke || clock.Now() - c.connected < kSilence,
                       "a client silent past the deadline is still served: \"" + c.sent + "\"");
    }
    TAVRO_FUZZ_CHECK(server.ClientCount() == open, "the server holds " + std::to_string(server.ClientCount()) +
                                                       " clients, " + std::to_string(open) + " are open");
  }
  return 0;
}
