#pragma once
// The memory buttons' captions and the scan's options as their controls hold them. The panel keeps
// them from start-up to close so they survive a restart.

#include <array>
#include <string>

namespace tavro {

inline constexpr int kMemoryCount = 10;

struct MemoryScanControls {
  std::array<bool, kMemoryCount> scanMember{};       // "0".."9": memory takes part in the scan
  bool scanAll = false;                              // "全"
  bool bandTimerOn = false;                          // "BandWait(秒)"
  std::string bandTimer = "3.0";                     // band wait edit, seconds
  std::array<std::string, kMemoryCount> memories{};  // memory button captions
  bool continueScan = false;                         // "連続"
};

}  // namespace tavro
