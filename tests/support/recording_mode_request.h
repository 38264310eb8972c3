#pragma once
// The rig link's current mode as the mode buttons see it, recording every request written into it.

#include <string>
#include <vector>

#include "panel/mode_buttons.h"

namespace tavro::testing {

class RecordingModeRequest final : public IModeRequest {
 public:
  const std::string& CurrentMode() const override { return current; }
  void RequestMode(const std::string& name) override {
    current = name;
    requests.push_back(name);
  }
  std::string current;
  std::vector<std::string> requests;
};

}  // namespace tavro::testing
