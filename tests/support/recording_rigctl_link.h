#pragma once
// The bridge as the rig-control and CAT sessions see it, in a test: it answers with the values
// set on it and records every request; nothing is relayed, so the test plays the poll tick.

#include <cstdint>
#include <string>
#include <vector>

#include "loggers/rigctl_link.h"

namespace tavro::testing {

class RecordingRigctlLink final : public IRigctlLink {
 public:
  std::string freq = "14.074000";
  std::string mode = "USB";
  std::vector<std::int64_t> freqRequests;
  std::vector<std::string> modeRequests;

  std::string CurrentFrequencyText() const override { return freq; }
  std::string CurrentMode() const override { return mode; }
  void RequestFrequency10Hz(std::int64_t freq10Hz) override { freqRequests.push_back(freq10Hz); }
  void RequestMode(const std::string& name) override { modeRequests.push_back(name); }
};

}  // namespace tavro::testing
