#pragma once
// The run-time state that the poll cycle shares with the two pages and the logger links.

#include <array>
#include <functional>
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
  // The link's current values. The panel writes a new text here to ask for a change, then calls
  // RequestChange; after every change the poll cycle overwrites both with the winning source's
  // values.
  std::string currentFreq;
  std::string currentMode;
  bool hamlogEcho = false;  // the next HAMLOG reading is our own write coming back
  int tuneDirection = 0;    // 0 none, 1 up, 2 down; only the YAESU3 poll consults it
  bool pageBusy = true;     // the rig-control page is loading or closing: ticks are skipped
  // The poll cycle is switched on (some rig or HAMLOG is in use). Its timer runs only while
  // something must be polled and otherwise sleeps until it is woken.
  bool pollTimerOn = false;

  // Whoever writes currentFreq or currentMode to ask for a change (the panel, a memory recall, a
  // network client) calls this right after: the poll cycle may be asleep and would not notice
  // the write before something else woke it.
  void RequestChange() const {
    if (changeRequested) changeRequested();
  }
  // Installed by the poll cycle that serves this state, for as long as it lives.
  std::function<void()> changeRequested;
};

}  // namespace tavro
