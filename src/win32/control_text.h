#pragma once
// Small conversions between the controls of a dialog and the logic's UTF-8 text and flags.

#include <windows.h>

#include <string>
#include <vector>

#include "resources/dialog_template.h"

namespace tavro::win32 {

std::string WindowTextUtf8(HWND window);
// Only touches a control whose text differs, so a repaint never moves the caret of a box being
// typed in nor sends a change notice for nothing.
void SetTextIfDiffers(HWND window, const std::string& utf8);
bool IsChecked(HWND button);
void SetCheckIfDiffers(HWND button, bool on);
void SetEnabledIfDiffers(HWND window, bool on);

// The pixel rectangle of `du` in `dialog`, converted with the dialog's own base units.
RECT DialogUnitsToPixels(HWND dialog, const DialogRect& du);

// A dialog made from an in-memory template; the bytes may go once the window exists.
HWND CreatePageDialog(HWND parent, const std::vector<std::uint8_t>& bytes, DLGPROC proc, LPARAM param);

}  // namespace tavro::win32
