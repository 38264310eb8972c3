#pragma once
// What the run without a window tells, whichever front end runs it: every fan-out as one line on
// standard output for whoever reads the bridge, and on standard error what the window would show
// beside the rig rows: a value a rig cannot take, a port lost or back again, HAMLOG answering
// slowly or promptly again, and when asked, every rig's link health once a second.

#include <functional>
#include <memory>
#include <string>

#include "platform/timers.h"
#include "riglink/port_health.h"
#include "station/fan_out_line.h"
#include "station/station.h"

namespace tavro {

// Writes `line` and a line end to standard error and flushes it.
void WriteLineToStderr(const std::string& line);

class HeadlessLines {
 public:
  using LineSink = std::function<void(const std::string& line)>;
  struct Sinks {
    LineSink relays;   // empty: standard output, flushed at each line
    LineSink notices;  // empty: standard error
  };

  // Before the station starts: the first fan-out is already a line. `status` asks for the
  // report once a second, on `timers`. The station must outlive this object.
  HeadlessLines(Station& station, ITimerService& timers, Sinks sinks = {}, bool status = false);
  // Stops the station if Stop was not called.
  ~HeadlessLines();
  HeadlessLines(const HeadlessLines&) = delete;
  HeadlessLines& operator=(const HeadlessLines&) = delete;

  // Starts the station, then listens to what only a started station has: its poll cycle's
  // notices and its ports' health.
  void Start();
  // Ends the report and stops the station, which saves the settings. Safe to call twice.
  void Stop();

 private:
  Station& m_station;
  ITimerService& m_timers;
  Sinks m_sinks;
  bool m_status;
  std::unique_ptr<LinkStatusReport> m_report;
};

}  // namespace tavro
