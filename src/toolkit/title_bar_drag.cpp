#include "toolkit/title_bar_drag.h"

#include "platform/win32_api.h"

namespace {

struct TitleBarDrag {
    bool active = false;
    POINT grabbedAt{};     // cursor, screen coordinates
    POINT windowAtGrab{};  // the window's top left then
};
TitleBarDrag g_drag;

// Where the cursor was when the message being handled was posted.
POINT MessageCursor() {
    const DWORD position = win32::GetMessagePos();
    return {static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
}

void MoveWithCursor(HWND window) {
    const POINT cursor = MessageCursor();
    win32::SetWindowPos(window, nullptr, g_drag.windowAtGrab.x + cursor.x - g_drag.grabbedAt.x,
                        g_drag.windowAtGrab.y + cursor.y - g_drag.grabbedAt.y, 0, 0,
                        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void EndDrag() {
    if (!g_drag.active) return;
    g_drag.active = false;
    win32::ReleaseCapture();
}

}  // namespace

void StartTitleBarDrag(HWND window) {
    if (win32::GetKeyState(VK_LBUTTON) >= 0) return;  // a press no button made
    RECT outer;
    if (!win32::GetWindowRect(window, &outer)) return;
    g_drag.grabbedAt = MessageCursor();
    g_drag.windowAtGrab = {outer.left, outer.top};
    g_drag.active = true;
    win32::SetCapture(window);
}

bool TitleBarDragActive() { return g_drag.active; }

void FollowTitleBarDrag(HWND window, WPARAM keys) {
    if ((keys & MK_LBUTTON) == 0) {
        EndDrag();  // released where we did not see it, or never pressed
        return;
    }
    MoveWithCursor(window);
}

void FinishTitleBarDrag(HWND window) {
    MoveWithCursor(window);  // the last move may come with the release only
    EndDrag();
}

void DropTitleBarDrag() { g_drag.active = false; }

void ScaleTitleBarDragGrip(int fromDpi, int toDpi) {
    if (!g_drag.active || fromDpi <= 0) return;
    const int offsetX = (g_drag.grabbedAt.x - g_drag.windowAtGrab.x) * toDpi / fromDpi;
    const int offsetY = (g_drag.grabbedAt.y - g_drag.windowAtGrab.y) * toDpi / fromDpi;
    g_drag.windowAtGrab = {g_drag.grabbedAt.x - offsetX, g_drag.grabbedAt.y - offsetY};
}
