/*
 * Keeps a single drag in file-level state for the UI thread. A start records the cursor's hold on
 * the window's outer rectangle and takes the mouse capture. Placement queries turn each message's
 * cursor into a place. End clears the state and releases the capture; Drop only clears it.
 */
#include "toolkit/title_bar_drag.h"

#include "platform/win32_api.h"
#include "support/test_hooks.h"
#include "toolkit/window_scaling.h"

namespace {

struct TitleBarDrag {
    bool active = false;
    TitleBarHold hold;
};
TitleBarDrag g_drag;

// Where the cursor was when the message being handled was posted.
ScreenPoint MessageCursor() {
    const DWORD position = win32::GetMessagePos();
    // The casts to short keep negative coordinates on monitors left of or above the primary one.
    return {static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
}

}  // namespace

void StartTitleBarDrag(HWND window) {
    // GetKeyState is negative only while the button is down.
    if (win32::GetKeyState(VK_LBUTTON) >= 0) return;  // a press no button made
    g_drag.hold = TitleBarHold(MessageCursor(), toolkit_internal::OuterRect(window));
    TestTraceDragHold(g_drag.hold.Offset().x, g_drag.hold.Offset().y);
    g_drag.active = true;
    win32::SetCapture(window);
}

bool TitleBarDragActive() { return g_drag.active; }

bool TitleBarDragPlace(HWND window, int layoutWidth, int layoutHeight, DragPlace& place) {
    if (!g_drag.active) return false;
    place = FollowCursor(g_drag.hold, MessageCursor(), toolkit_internal::OuterRect(window),
                         toolkit_internal::LaidOutDpi(), toolkit_internal::WindowDpi(window), layoutWidth,
                         layoutHeight, toolkit_internal::MonitorOf);
    return true;
}

void EndTitleBarDrag() {
    if (!g_drag.active) return;
    g_drag.active = false;
    win32::ReleaseCapture();
}

void DropTitleBarDrag() { g_drag.active = false; }
