#include "ui/copy_info_command.h"

#include "core/focus_data.h"
#include "core/focus_presenter.h"
#include "support/test_hooks.h"
#include "toolkit/toolkit.h"
#include "ui/join_lines.h"
#include "ui/main_window_controls.h"
#include "ui/workers.h"

namespace {

const char16_t* const kLineSeparator = u"\r\n";
// How long the press waits for the presenter to log a record it has in hand:
// far more than that takes, unless the machine stalls.
constexpr int kPresenterHandOverBoundMs = 1000;
const char16_t* const kConfirmationTitle = u"复制完成";
const char16_t* const kConfirmationText = u"信息已保存到剪贴板，请粘贴发给相关技术人员。";
// Said on the button the user pressed, in two lines.
const char16_t* const kClipboardBusyNotice = u"剪贴板正被其他程序占用，信息未复制。\r\n请稍后再按此按钮。";
const char16_t* const kClipboardFailedNotice = u"无法写入剪贴板，信息未复制，剪贴板已清空。\r\n请再按此按钮。";

}  // namespace

int ShowMessage(const char16_t* text, UINT style, const char16_t* title, HWND owner) {
    return ShowModalBox(reinterpret_cast<std::uintptr_t>(owner), text, title, style | MB_TOPMOST) - 1;
}

void CopyInfoCommand() {
    ReleaseWorkerHandles();  // the workers go on running

    // Changes the tracker saw that the presenter has not logged yet are
    // logged now: the copy holds every change seen before the press.
    PresentWaitingRecordsNow(kPresenterHandOverBoundMs);
    TestJoinBeginning(ProgramEnding);
    const Text text = JoinLines(*ActivityLog, kLineSeparator);
    switch (PutTextOnClipboard(text.c_str())) {
    case ClipboardResult::Copied:
        break;
    case ClipboardResult::Busy:
        // A box would take the foreground and add lines of our own to the
        // evidence: the button says it, and the history waits for the next press.
        ShowNotice(按钮1, kClipboardBusyNotice);
        return;
    case ClipboardResult::Failed:
        ShowNotice(按钮1, kClipboardFailedNotice);
        return;
    case ClipboardResult::Refused:
        return;  // an end was claimed meanwhile (a worker's fatal error): it goes on
    }
    ClearNotice(按钮1);
    ShowMessage(kConfirmationText, MB_OK, kConfirmationTitle, reinterpret_cast<HWND>(NativeWindowHandle()));
    EndProgram(0);
}
