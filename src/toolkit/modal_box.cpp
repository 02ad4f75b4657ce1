// A modal message box, and where the foreground goes when it closes.
#include "platform/win32_api.h"
#include "toolkit/toolkit.h"
#include "toolkit/window_builder.h"

int ShowModalBox(std::uintptr_t owner, const char16_t* text, const char16_t* title, std::uint32_t style,
                 std::uintptr_t (*handBackTo)()) {
    const int answer =
        win32::MessageBoxW(reinterpret_cast<HWND>(owner), win32::Wide(text), win32::Wide(title), style);
    // Closing a box hands the activation to its owner, our window, which
    // must not keep it. Only then: when the user has meanwhile put another
    // window in front, it stays there.
    HWND now = win32::GetForegroundWindow();
    DWORD nowProcess = 0;
    if (now != nullptr) win32::GetWindowThreadProcessId(now, &nowProcess);
    HWND target = handBackTo != nullptr ? reinterpret_cast<HWND>(handBackTo()) : nullptr;
    if (now != nullptr && nowProcess == win32::GetCurrentProcessId() && target != nullptr &&
        win32::IsWindow(target) && win32::IsWindowVisible(target) && win32::IsWindowEnabled(target) &&
        !win32::IsIconic(target)) {
        win32::SetForegroundWindow(target);
    }
    // The box's own loop does not look at the slots after each message.
    toolkit_internal::ApplyWaitingCaptions();
    return answer;
}
