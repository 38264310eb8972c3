/*
 * Carries bytes between each CAT line and its session. Serve reads the line, gives the bytes to
 * the session and gathers the answers in the port's unsent text; Relayed adds the session's
 * changes to the same text, and Flush writes out what the line will take. UpdateTimer has to
 * follow whatever opens or closes a port or alters its unsent text, since it decides from these
 * whether the timer runs.
 */
#include "station/cat_port_service.h"

#include <cstdio>

#include "riglink/rig_page.h"

namespace tavro {

CatPortService::CatPortService(CForm1Dlg& page, CMyProjectDlg& panel, IMessageBox& messages, ITimerService& timers,
                               ReadableWatchFactory makeWatch, CatLineOpener open)
    : m_page(page),
      m_messages(messages),
      m_timers(timers),
      m_makeWatch(std::move(makeWatch)),
      m_open(open ? std::move(open) : CatLineOpener(&CatLine::Open)),
      m_link(page.State(), panel) {
  for (int i = 0; i < kCatPortCount; ++i) m_ports[static_cast<std::size_t>(i)].index = i;
}

// Settings are not saved here, only in Stop. The timer has to go because its callback holds this
// object.
CatPortService::~CatPortService() {
  for (Port& port : m_ports) Close(port);
  m_timers.KillTimer(kCatPortTimerId);
}

void CatPortService::Start(const IProfile& profile) {
  if (m_started) return;
  m_started = true;
  for (Port& port : m_ports) {
    port.settings = LoadCatPortSettings(profile, port.index);
    if (port.settings.use) Open(port);
  }
  UpdateTimer();
}

void CatPortService::Stop(IProfile& profile) {
  if (!m_started) return;
  m_started = false;
  for (Port& port : m_ports) {
    Close(port);
    SaveCatPortSettings(profile, port.index, port.settings);
  }
  UpdateTimer();
}

// Before Start or after Stop the settings are only stored and the result is true.
bool CatPortService::Apply(int index, const CatPortSettings& settings) {
  Port& port = m_ports[static_cast<std::size_t>(index)];
  Close(port);
  port.settings = settings;
  const bool ok = !m_started || !settings.use || Open(port);
  UpdateTimer();
  return ok;
}

std::string CatPortService::Where(int index) const {
  const Port& port = m_ports[static_cast<std::size_t>(index)];
  return port.line ? port.line->Where() : std::string();
}

// Expects a closed port: Apply closes it first, and Start opens ports that have no line yet. On
// failure the settings keep `use` set, so the choice is still there to be saved.
bool CatPortService::Open(Port& port) {
  CatLineRequest request;
  request.index = port.index;
  request.link = port.settings.link;
  request.com = port.settings.com;
  // Only the request gets the default speed; the stored setting keeps its value.
  request.speed = IsCatPortSpeed(port.settings.speed) ? port.settings.speed : CatPortSettings::kDefaultSpeed;
  std::string reason;
  port.line = m_open(request, reason);
  const std::string name = "CAT port " + std::to_string(port.index + 1);
  if (!port.line) {
    m_messages.Show(name + ": " + reason + "\nThe bridge runs on without this port.", "TAVRO", MessageIcon::Warning);
    return false;
  }
  // The session is built on the readback, so the readback is made first, and Close drops it after
  // the session.
  port.readback = std::make_unique<RigctlReadback>(m_link);
  port.session = std::make_unique<catport::Session>(rigctl::SessionLinks{*port.readback, m_page.Rows()});
  if (m_makeWatch && port.line->Handle() != kNoDeviceHandle) port.watch = m_makeWatch();
  // The callback may keep a reference to the port because m_ports is a fixed array whose elements
  // stay in place.
  if (port.watch) port.watch->Watch(port.line->Handle(), [this, &port] { Serve(port); });
  std::fprintf(stderr, "tavro: %s plays a TS-2000 at %s; try: rigctl -m 2014 -r %s f\n", name.c_str(),
               port.line->Where().c_str(), port.line->Where().c_str());
  std::fflush(stderr);
  return true;
}

void CatPortService::Close(Port& port) {
  // The watch stops while the line it looks at still exists.
  if (port.watch) port.watch->Stop();
  port.watch.reset();
  port.line.reset();
  port.session.reset();
  port.readback.reset();
  port.unsent.clear();
}

void CatPortService::Serve(Port& port) {
  if (!port.line) return;
  char buffer[512];
  for (;;) {
    const auto n = port.line->Read(buffer, sizeof buffer);
    if (!n) {
      // The line itself broke (a null-modem driver gone): the port waits for the operator.
      const std::string where = port.line->Where();
      // Close drops the line, so its name had to be copied first. Closing before the message also
      // means that a call arriving meanwhile finds no line to serve.
      Close(port);
      UpdateTimer();
      m_messages.Show("CAT port " + std::to_string(port.index + 1) + ": " + where + " broke.", "TAVRO",
                      MessageIcon::Warning);
      return;
    }
    // Zero bytes means nothing more is waiting; an empty result, handled above, means the line
    // failed.
    if (*n == 0) break;
    port.unsent += port.session->Receive(std::string_view(buffer, *n));
  }
  // Where the line is watched through a read it keeps pending (Windows), asking for its handle
  // puts the next read in place.
  if (port.watch) port.watch->Watch(port.line->Handle(), [this, &port] { Serve(port); });
  Flush(port);
  UpdateTimer();
}

void CatPortService::Flush(Port& port) {
  if (!port.line || port.unsent.empty()) return;
  // A partial write leaves the rest in place, and UpdateTimer then keeps the timer running to try
  // again.
  if (const auto taken = port.line->Write(port.unsent)) port.unsent.erase(0, *taken);
  // What the program leaves unread beyond the bound is dropped from the oldest on, whole
  // messages at a time, so what it reads next is still well formed and the newest state.
  if (port.unsent.size() > kMaxUnsentBytes) {
    // With 16390 bytes unsent the search starts at offset 6, and everything through the first ';'
    // from there on is dropped. At least 7 bytes go, which leaves no more than the bound. If no
    // ';' follows, all of it goes.
    const std::size_t cut = port.unsent.find(';', port.unsent.size() - kMaxUnsentBytes);
    port.unsent.erase(0, cut == std::string::npos ? port.unsent.size() : cut + 1);
  }
}

void CatPortService::Relayed() {
  for (Port& port : m_ports) {
    if (!port.session) continue;
    port.unsent += port.session->Changes();
    Flush(port);
  }
  UpdateTimer();
}

void CatPortService::UpdateTimer() {
  bool needed = false;
  for (const Port& port : m_ports) {
    if (port.line && (!port.watch || !port.unsent.empty())) needed = true;
  }
  // Leaves a timer that is already in the wanted state alone, so frequent calls do not restart its
  // period.
  if (needed == m_timers.IsRunning(kCatPortTimerId)) return;
  if (!needed) {
    m_timers.KillTimer(kCatPortTimerId);
    return;
  }
  m_timers.SetTimer(kCatPortTimerId, kLookPeriod, [this](int) {
    for (Port& port : m_ports) {
      if (port.line && !port.watch) {
        Serve(port);
      } else {
        Flush(port);
      }
    }
    // Flush may just have emptied the last unsent text, and then the timer is no longer needed.
    UpdateTimer();
  });
}

}  // namespace tavro
