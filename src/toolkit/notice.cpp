// A notice in the window itself, in place of a button's text (toolkit.h).
// The button is the one the user just pressed: the notice stands where the
// user looks, for as long as it applies, and leaves the foreground alone.
#include "platform/win32_api.h"
#include "toolkit/toolkit.h"
#include "toolkit/window_builder.h"

void ShowNotice(ControlId button, const char16_t* text) {
    HWND window = toolkit_internal::ButtonWindow(button);
    if (window != nullptr) win32::SetWindowTextW(window, win32::Wide(text != nullptr ? text : u""));
}

void ClearNotice(ControlId button) {
    HWND window = toolkit_internal::ButtonWindow(button);
    const char16_t* text = toolkit_internal::LayoutText(button);
    if (window != nullptr) win32::SetWindowTextW(window, win32::Wide(text != nullptr ? text : u""));
}
