#pragma once
// The bridge as a TS-2000 for up to two programs that only talk to a radio's serial port: each
// CAT port in use gets its line (a terminal the bridge makes on Linux, a COM port on Windows) and
// a session that answers from the bridge's state and asks for changes as a network client does.
// After every fan-out, a program that has turned auto-information on hears what changed.
//
// Input wakes the port through the event loop's watch where the front end lends one; elsewhere a
// short timer looks at the lines while a port is open.

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "loggers/cat_port_protocol.h"
#include "loggers/cat_port_settings.h"
#include "loggers/rigctl_readback.h"
#include "panel/remote_panel.h"
#include "platform/cat_line.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/readable_watch.h"
#include "platform/timers.h"
#include "riglink/rig_link_state.h"
#include "station/rigctl_service.h"

namespace tavro {

class CForm1Dlg;

inline constexpr int kCatPortTimerId = 170;

// Makes a watch of its own for one line; empty, or a null watch, means the line is looked at on
// the timer instead.
using ReadableWatchFactory = std::function<std::unique_ptr<IReadableWatch>()>;
// Opens a line; tests lend pairs of their own.
using CatLineOpener = std::function<std::unique_ptr<CatLine>(const CatLineRequest&, std::string& reason)>;

class CatPortService {
 public:
  // A program that reads nothing while the bridge's state keeps moving costs no more than this.
  static constexpr std::size_t kMaxUnsentBytes = 16 * 1024;
  static constexpr std::chrono::milliseconds kLookPeriod{10};

  // Everything passed outlives the service.
  CatPortService(CForm1Dlg& page, CMyProjectDlg& panel, IMessageBox& messages, ITimerService& timers,
                 ReadableWatchFactory makeWatch, CatLineOpener open = {});
  ~CatPortService();
  CatPortService(const CatPortService&) = delete;
  CatPortService& operator=(const CatPortService&) = delete;

  // Loads sections CatPort1 and CatPort2 and opens the ports in use.
  void Start(const IProfile& profile);
  // Closes the ports and writes the sections back.
  void Stop(IProfile& profile);
  // After a fan-out: tells the programs that asked for it what changed.
  void Relayed();

  const CatPortSettings& Settings(int index) const { return m_ports[static_cast<std::size_t>(index)].settings; }
  // Takes new settings for one port at once (from the rig-control page's menu): the port closes,
  // and opens again with them when it is in use. False, with the reason shown, when it cannot.
  bool Apply(int index, const CatPortSettings& settings);
  // What the other program opens, while the port is open; empty otherwise.
  std::string Where(int index) const;

 private:
  struct Port;
  bool Open(Port& port);
  void Close(Port& port);
  void Serve(Port& port);
  void Flush(Port& port);
  void UpdateTimer();

  CForm1Dlg& m_page;
  IMessageBox& m_messages;
  ITimerService& m_timers;
  ReadableWatchFactory m_makeWatch;
  CatLineOpener m_open;
  PanelRequests m_link;
  bool m_started = false;
  struct Port {
    int index = 0;
    CatPortSettings settings;
    std::unique_ptr<CatLine> line;
    std::unique_ptr<IReadableWatch> watch;
    std::unique_ptr<RigctlReadback> readback;
    std::unique_ptr<catport::Session> session;
    std::string unsent;
  };
  std::array<Port, kCatPortCount> m_ports;
};

}  // namespace tavro
