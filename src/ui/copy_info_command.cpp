#include "ui/copy_info_command.h"

#include "core/focus_data.h"
#include "core/focus_presenter.h"
#include "core/focus_tracker.h"
#include "platform/win32_api.h"
#include "support/test_hooks.h"
#include "toolkit/toolkit.h"
#include "ui/join_lines.h"
#include "ui/workers.h"

namespace {

const char16_t* const kLineSeparator = u"\r\n";
// How long the press waits for the presenter to log a record it has in hand:
// far more than that takes, unless the machine stalls.
constexpr int kPresenterHandOverBoundMs = 1000;
const char16_t* const kConfirmationTitle = u"复制完成";
const char16_t* const kConfirmationText = u"信息已保存到剪贴板，请粘贴发给相关技术人员。";
const char16_t* const kErrorTitle = u"错误";
const char16_t* const kClipboardFailedText =
    u"无法写入剪贴板，信息未复制。请关闭占用剪贴板的程序后再次点击“复制信息”。";

}  // namespace

int ShowMessage(const char16_t* text, UINT style, const char16_t* title, HWND owner) {
    return ShowModalBox(reinterpret_cast<std::uintptr_t>(owner), text, title, style | MB_TOPMOST,
                        LastForeignForeground) - 1;
}

void CopyInfoCommand() {
    ReleaseWorkerHandles();  // the workers go on running

    // Changes the tracker saw that the presenter has not logged yet are
    // logged now: the copy holds every change seen before the press.
    PresentWaitingRecordsNow(kPresenterHandOverBoundMs);
    TestJoinBeginning();
    const Text text = JoinLines(*ActivityLog, kLineSeparator);
    HWND owner = reinterpret_cast<HWND>(NativeWindowHandle());
    if (!PutTextOnClipboard(text.c_str())) {
        // Saying "saved" here would lose the evidence: say it failed and keep
        // the history for another press.
        ShowMessage(kClipboardFailedText, MB_OK | MB_ICONHAND, kErrorTitle, owner);
        return;
    }
    ShowMessage(kConfirmationText, MB_OK, kConfirmationTitle, owner);
    EndProgram(0);
}
