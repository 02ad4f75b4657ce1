// The window side of the toolkit, for its other files (UI thread only): the
// loaded window, its labels' texts, its buttons, and its own keys.
#pragma once

#include <windows.h>

#include "toolkit/toolkit.h"

namespace toolkit_internal {

HWND MainWindow();  // null before the window is loaded and once it is gone
void ApplyLabelCaption(ControlId label, const char16_t* text);
// The captions that other threads left waiting, onto their labels; none once
// the end of the program is under way.
void ApplyWaitingCaptions();
bool HandleWindowKey(const MSG& message);  // true when the key was the window's own (Esc)
HWND ButtonWindow(ControlId button);        // null: no such button loaded
const char16_t* LayoutText(ControlId id);   // the control's text in the layout; null: none

}  // namespace toolkit_internal
