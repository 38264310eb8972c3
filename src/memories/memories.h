#pragma once
// The ten memory buttons and their scan check boxes. A plain click recalls a memory onto the
// panel, Ctrl+click stores the panel's display text, Ctrl+Shift+click empties the memory; only
// frequencies in an amateur band are stored or recalled. "全" ticks every filled memory.
//
// The view calls these handlers for the operator's own clicks only, with a clicked box's new
// state.

#include "memories/band_table.h"
#include "memories/memory_scan.h"
#include "memories/scan_panel.h"

namespace tavro {

class MemoryButtons {
 public:
  MemoryButtons(IMemoryPanel& panel, MemoryBands& bands, MemoryScan& scan, const IKeyState& keys)
      : m_panel(panel), m_bands(bands), m_scan(scan), m_keys(keys) {}

  // Memory button 1213 + slot.
  void OnMemoryClicked(int slot);
  // 1178 "全", now `checked`.
  void OnAllClicked(bool checked);
  // The check box of memory `slot`, now `checked`.
  void OnMemoryBoxClicked(int slot, bool checked);

 private:
  IMemoryPanel& m_panel;
  MemoryBands& m_bands;
  MemoryScan& m_scan;
  const IKeyState& m_keys;
};

}  // namespace tavro
