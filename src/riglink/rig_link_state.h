#pragma once
// The run-time state that the poll cycle shares with the two pages and the logger links.

#include <array>
#include <string>

namespace tavro {

// Source indexes of lastFreq/lastMode.
inline constexpr int kSourceHamlog = 3;
inline constexpr int kSourcePanel = 4;
inline constexpr int kSourceCount = 5;

struct RigLinkState {
  // Frequency text (MHz, "7.074000") and mode name last known for each source: Rig 1..3, HAMLOG,
  // the remote panel. Empty means nothing known.
  std::array<std::string, kSourceCount> lastFreq{};
  std::array<std::string, kSourceCount> lastMode{};
  // The link's current values. The panel writes a new text here to ask for a change; after every
  // change the poll cycle overwrites both with the winning source's values.
  std::string currentFreq;
  std::string currentMode;
  bool hamlogEcho = false;  // the next HAMLOG reading is our own write coming back
  int tuneDirection = 0;    // 0 none, 1 up, 2 down; only the YAESU3 poll consults it
  bool pageBusy = true;     // the rig-control page is loading or closing: ticks are skipped
  bool pollTimerOn = false;
};

}  // namespace tavro
