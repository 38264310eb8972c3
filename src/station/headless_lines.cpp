/*
 * Connects a station's events to two line sinks, one for fan-outs and one for notices. The
 * constructor hooks up the fan-outs, Start runs the station and then attaches the notice
 * listeners, and Stop detaches and shuts down. The destructor goes through Stop too.
 */
#include "station/headless_lines.h"

#include <chrono>
#include <cstdio>


namespace tavro {

void WriteLineToStderr(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

HeadlessLines::HeadlessLines(Station& station, ITimerService& timers, Sinks sinks, bool status)
    : m_station(station), m_timers(timers), m_sinks(std::move(sinks)), m_status(status) {
  // Calling an empty std::function throws, so the defaults go in before a listener can use a sink.
  if (!m_sinks.relays) m_sinks.relays = WriteLineToStdout;
  if (!m_sinks.notices) m_sinks.notices = WriteLineToStderr;
  // Frequency comes before mode here but after it in FormatFanOutLine; both are text, so the
  // compiler would not catch a swap.
  m_station.SetFanOutListener([this](int winner, const std::string& freq, const std::string& mode) {
    m_sinks.relays(FormatFanOutLine(std::chrono::system_clock::now(), winner, mode, freq));
  });
}

HeadlessLines::~HeadlessLines() { Stop(); }

void HeadlessLines::Start() {
  m_station.Start();
  m_station.Panel().SetRangeNoticeListener([this](const std::string& text) { m_sinks.notices("panel: " + text); });
  CForm1Dlg& page = m_station.RigPage();
  m_station.Hamlog().SetNoticeListener([this](const std::string& text) { m_sinks.notices(text); });
  if (PollCycle* poll = page.Poll())
    poll->Notices().SetListener([this](const RigNotice& notice) { m_sinks.notices(notice.text); });
  if (PortHealth* health = page.Health()) {
    health->SetNoticeListener([this](const PortNotice& notice) { m_sinks.notices(PortNoticeText(notice)); });
    if (m_status && !m_report) m_report = std::make_unique<LinkStatusReport>(m_timers, *health, m_sinks.notices);
  }
}

void HeadlessLines::Stop() {
  // The report was built on the station's port health, so it goes before the station stops.
  m_report.reset();
  m_station.Panel().SetRangeNoticeListener({});
  m_station.Hamlog().SetNoticeListener({});
  // Stopping the station ends its poll cycle and port health, and with them the listeners above.
  m_station.Stop();
}

}  // namespace tavro
