// A modal message box, none once the program ends.
#include "platform/win32_api.h"
#include "toolkit/end_claim.h"
#include "toolkit/toolkit.h"
#include "toolkit/window_builder.h"

int ShowModalBox(std::uintptr_t owner, const char16_t* text, const char16_t* title, std::uint32_t style) {
    // A box shown after the end was claimed would stand beside the fatal
    // error box, or say something the end no longer keeps.
    if (EndClaimed()) return 0;
    const int answer =
        win32::MessageBoxW(reinterpret_cast<HWND>(owner), win32::Wide(text), win32::Wide(title), style);
    // The box's own loop does not look at the slots after each message.
    toolkit_internal::ApplyWaitingCaptions();
    return answer;
}
