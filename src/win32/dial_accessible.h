#pragma once
// What a screen reader asks of the jog dial: the system's standard object for its window, with
// the dial's name, its role and the frequency as its value.

#include <windows.h>
#include <oleacc.h>

namespace tavro::win32 {

class JogDialWindow;

// The dial's accessible object with one reference for the caller; null when the system's
// standard object cannot be made.
IAccessible* NewDialAccessible(const JogDialWindow& dial);

// The answer to WM_GETOBJECT for the dial's client object.
LRESULT AnswerAccessibleObject(const JogDialWindow& dial, WPARAM wParam);

}  // namespace tavro::win32
