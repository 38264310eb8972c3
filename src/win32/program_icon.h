#pragma once
// The program's icon on Windows, drawn from its shapes at the sizes the system asks for.

#include <windows.h>

namespace tavro::win32 {

struct ProgramIcons {
  HICON big = nullptr;    // SM_CXICON: Alt+Tab, the taskbar
  HICON small = nullptr;  // SM_CXSMICON: the title bar
};

ProgramIcons MakeProgramIcons();
void DestroyProgramIcons(const ProgramIcons& icons);
// One icon of `size` pixels; null when it cannot be made.
HICON MakeProgramIcon(int size);

}  // namespace tavro::win32
