#pragma once
// The port slots of rigs reached over the network: a Hamlib protocol server the row's COM name
// maps to (section Ports), or a rigctld this program starts for it in front of the radio. To the
// dialects and the port health these are ports like the serial ones: bytes in and out, lost when
// the server goes away or stops answering, tried again quietly, and back once connected. Nothing
// here waits: connecting, reading and writing go as far as the system lets them at each call.

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/tcp_client.h"
#include "riglink/port_map.h"
#include "riglink/rig_ports.h"

namespace tavro {

// A server that has been sent something and has said nothing at all for this long is gone.
inline constexpr std::chrono::milliseconds kNetSilenceBound{5000};
// How long a rigctld this program started may take to listen (it opens the radio first).
inline constexpr std::chrono::milliseconds kNetStartBound{15000};
// Between two tries to reach a rigctld that is starting.
inline constexpr std::chrono::milliseconds kNetRetryStep{100};
// What waits to go out (while connecting, or a server that reads slowly) at most; beyond it the
// server takes nothing and is lost.
inline constexpr std::size_t kNetOutBound = 4096;
// What has arrived and not been taken at most; the oldest is dropped beyond it.
inline constexpr std::size_t kNetInBound = 65536;

// The OS services a network port uses, so tests can put fakes behind them.
struct NetworkServices {
  IClock& clock;
  std::function<std::unique_ptr<ITcpClient>()> makeClient;
  std::function<std::unique_ptr<IChildProcess>(const std::string& program, const std::vector<std::string>& args,
                                               std::string& reason)>
      startChild;
  std::function<std::string(const std::string& name)> findProgram;
  std::function<std::uint16_t()> freePort;
};
// The real ones: BSD sockets or Winsock, child processes, PATH.
NetworkServices SystemNetworkServices(IClock& clock);

// The radios the installed rigctld knows (rigctld -l), asked once per run, for the COM selector's
// menu; empty where rigctld is not installed or did not answer within a few seconds.
const std::vector<hamlib::HamlibModel>& RigctldModels();

// What the operator is told when rigctld cannot be found.
std::string RigctldMissingText();
// The arguments of a rigctld started for `target`, listening on the loopback at `port`.
std::vector<std::string> RigctldArguments(const NetworkTarget& target, std::uint16_t port);

class NetworkPorts final : public IRigPorts {
 public:
  NetworkPorts(std::array<RigRow, kRigCount>& rows, IMessageBox& messages, const IProfile* profile,
               NetworkServices services);
  ~NetworkPorts() override;  // closes every slot, ending the rigctlds it started
  NetworkPorts(const NetworkPorts&) = delete;
  NetworkPorts& operator=(const NetworkPorts&) = delete;

  // Whether the slot is this object's: open, connecting or lost.
  bool Holds(int slot) const;

  bool OpenPort(int slot) override;
  void ClosePort(int slot) override;
  DeviceHandle ReadHandle(int) const override { return kNoDeviceHandle; }
  PortState State(int slot) const override;
  PortFault Fault(int slot) const override;
  void SetLossListener(LossListener listener) override { m_lossListener = std::move(listener); }
  void CheckDevice(int slot) override;
  bool Reopen(int slot) override;
  std::uint64_t HeardCount(int slot) override;

  bool IsOpen(int slot) const override;
  int BytesWaiting(int slot) override;
  ByteRead ReadByte(int slot) override;
  int WriteByte(int slot, std::uint8_t byte) override;
  void PurgeReceive(int slot) override;
  void PurgeAll(int slot) override;

 private:
  struct Link;
  // Starts the rigctld (when the target asks for one) and the connection; false with the reason.
  bool Start(Link& link, std::string& reason);
  // Takes the connection as far as it goes now; false with the reason when it has failed.
  bool Advance(Link& link, std::string& reason);
  bool Step(Link& link, std::string& reason);
  // Advances an open slot; a failure loses it.
  void Drive(int slot);
  void Lose(int slot, const std::string& reason);

  std::array<RigRow, kRigCount>& m_rows;
  IMessageBox& m_messages;
  const IProfile* m_profile;
  NetworkServices m_services;
  std::array<std::unique_ptr<Link>, kRigCount> m_links;
  std::array<PortFault, kRigCount> m_faults{};
  LossListener m_lossListener;
};

// The slots as the page sees them: each rig's slot is served by the serial or the network ports,
// as the transport of the row's kind says when it is opened.
class RigPortsByTransport final : public IRigPorts {
 public:
  RigPortsByTransport(std::array<RigRow, kRigCount>& rows, std::unique_ptr<IRigPorts> serial,
                      std::unique_ptr<NetworkPorts> network);
  ~RigPortsByTransport() override;

  bool OpenPort(int slot) override;
  void ClosePort(int slot) override;
  DeviceHandle ReadHandle(int slot) const override { return For(slot).ReadHandle(slot); }
  PortState State(int slot) const override { return For(slot).State(slot); }
  PortFault Fault(int slot) const override { return For(slot).Fault(slot); }
  void SetLossListener(LossListener listener) override;
  void CheckDevice(int slot) override { For(slot).CheckDevice(slot); }
  bool Reopen(int slot) override { return For(slot).Reopen(slot); }
  PortRefusal Refusal(int slot) const override { return For(slot).Refusal(slot); }
  std::uint64_t HeardCount(int slot) override { return For(slot).HeardCount(slot); }

  bool IsOpen(int slot) const override { return For(slot).IsOpen(slot); }
  int BytesWaiting(int slot) override { return For(slot).BytesWaiting(slot); }
  ByteRead ReadByte(int slot) override { return For(slot).ReadByte(slot); }
  int WriteByte(int slot, std::uint8_t byte) override { return For(slot).WriteByte(slot, byte); }
  void PurgeReceive(int slot) override { For(slot).PurgeReceive(slot); }
  void PurgeAll(int slot) override { For(slot).PurgeAll(slot); }

 private:
  IRigPorts& For(int slot) const;

  std::array<RigRow, kRigCount>& m_rows;
  std::unique_ptr<IRigPorts> m_serial;
  std::unique_ptr<NetworkPorts> m_network;
};

}  // namespace tavro
