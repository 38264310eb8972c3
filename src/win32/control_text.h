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

// A line of text on a group's top edge (`place`, in the parent's pixels): it covers the frame only
// where its text is, at the left or right end of the place; a longer text ends in an ellipsis
// (the static control's own). Hidden while empty.
void ShowEdgeLine(HWND label, const std::string& utf8, const RECT& place, bool right);

// Statics marked so are painted in the warning colour by their dialog (WarningColours).
void MarkWarning(HWND control, bool warning);
// The answer to WM_CTLCOLORSTATIC for a marked control, else 0: the warning colour on the
// dialog's face, so a line on a frame's edge reads as the frame's caption does.
INT_PTR WarningColours(HDC dc, HWND control);

// The pixel rectangle of `du` in `dialog`, converted with the dialog's own base units.
RECT DialogUnitsToPixels(HWND dialog, const DialogRect& du);

// A dialog made from an in-memory template; the bytes may go once the window exists.
HWND CreatePageDialog(HWND parent, const std::vector<std::uint8_t>& bytes, DLGPROC proc, LPARAM param);

}  // namespace tavro::win32
