#pragma once
// The memory buttons' captions and the scan's options as their controls hold them. The panel keeps
// them from start-up to close so they survive a restart; the memories and the scan above the panel
// work on them in place once they are attached.

#include <array>
#include <string>

namespace tavro {

inline constexpr int kMemoryCount = 10;

struct MemoryScanControls {
  std::array<std::string, kMemoryCount> captions{};  // memory buttons 1213..1222: display form or empty
  std::array<bool, kMemoryCount> ticked{};           // "0".."9": memory takes part in the scan
  bool all = false;                                  // 1178 "全"
  bool continuous = false;                           // 1224 "連続"
  bool bandWait = false;                             // 1254 "BandWait(秒)"
  std::string bandWaitText = "3.0";                  // 1253, seconds as typed
};

}  // namespace tavro
