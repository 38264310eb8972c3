#pragma once
// What the rig-control server reads of the bridge and how it asks for a change. A client's set
// goes the way the remote panel's own tuning goes: the panel takes it, and the next poll tick
// relays it to every rig in use, to HAMLOG and to KMWpc.

#include <cstdint>
#include <string>

namespace tavro {

class IRigctlLink {
 public:
  virtual ~IRigctlLink() = default;
  // The link's current frequency as a MHz text ("14.074000", blanks allowed) and its mode name:
  // what the last fan-out carried, before any the panel's own. Either may be empty.
  virtual std::string CurrentFrequencyText() const = 0;
  virtual std::string CurrentMode() const = 0;
  // Asks for a new frequency, 0 to 2,000,000,000 in units of 10 Hz.
  virtual void RequestFrequency10Hz(std::int64_t freq10Hz) = 0;
  // Asks for a new mode name of the link's vocabulary ("USB", "CW-R").
  virtual void RequestMode(const std::string& name) = 0;
};

}  // namespace tavro
