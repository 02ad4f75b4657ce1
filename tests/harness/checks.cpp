/*
 * Runs the real program against real windows, the real clipboard and synthesized input, and judges
 * each behaviour from outside. Every check builds a CheckNotes that gathers facts and faults into
 * a single outcome. The usual sequence is: start a ProgramUnderTest, give TestWindows the
 * foreground, wait for the program's labels to follow, act through posted messages or input, then
 * read back the clipboard, the foreground, window rectangles or the process's end.
 * CheckNoActivation composes several smaller checks into one outcome. The capture and latency
 * checks shuffle hold lengths and flips with fixed seeds, then summarise timings. Checks that
 * cannot judge the host return Skipped.
 */
#include "checks.h"

#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

#include "measuring.h"
#include "ui/main_window_controls.h"
#include "wine_test_support.h"

// Facts and faults share one text joined by "; ": after Saw("a") and Saw("b"), seen_ is "a; b".
void CheckNotes::Saw(const std::string& fact) { seen_ += (seen_.empty() ? "" : "; ") + fact; }

// Latches failed_, so one fault fails the whole outcome. The value is passed back so callers can
// stop early with if (!Expect(...)) return.
bool CheckNotes::Expect(bool right, const std::string& fault) {
    if (!right) {
        failed_ = true;
        Saw(fault);
    }
    return right;
}

// The seen text is returned whether the verdict is Pass or Fail, so a passing check still reports
// what it measured.
CheckOutcome CheckNotes::Outcome() const { return {failed_ ? Verdict::Fail : Verdict::Pass, seen_}; }

namespace {

// Starts the program and waits for its window; a fault when it shows none.
bool Started(ProgramUnderTest& program, CheckNotes& notes) {
    // The && means the window is waited for only when the start succeeded; either failure produces
    // the same fault.
    return notes.Expect(program.Start() && program.WaitForWindow(), "the program did not show its window");
}

// Chinese, Greek, Japanese kana and an emoji (a surrogate pair): no ANSI
// code page holds them all.
const char* const kMixedTitle = "焦点 Ελληνικά かな 🙂";
// The copy keeps 20 lines, so with 22 windows the first two must be dropped: line i is expected to
// be window 2 + i.
constexpr int kCopyWindows = 22;  // two more than a copy holds

// What the system's own conversion makes of a UTF-8 text in its ANSI code page.
std::string InAnsiCodePage(const std::string& utf8) {
    const std::wstring wide = Wide(utf8);
    // A length of -1 makes the size include the terminator. A result of 0 means failure and 1
    // means the empty text, so both give an empty string.
    const int bytes = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1) return std::string();
    std::string ansi(static_cast<std::size_t>(bytes), '\0');
    // The second call fills the buffer sized by the first; the terminator is then dropped so the
    // string compares with clipboard text.
    WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, &ansi[0], bytes, nullptr, nullptr);
    ansi.pop_back();  // the zero
    return ansi;
}

UINT CodePageOf(LCID locale) {
    char digits[8] = {};
    // Returns the locale's default ANSI code page as decimal digits. If the call fails, the zeroed
    // buffer makes atoi return 0, which never matches GetACP.
    GetLocaleInfoA(locale, LOCALE_IDEFAULTANSICODEPAGE, digits, sizeof digits);
    return static_cast<UINT>(std::atoi(digits));
}

std::string Hex(unsigned long value) {
    char text[16];
    // Lower-case hex padded to at least four digits: 0x1A gives "001a".
    std::snprintf(text, sizeof text, "%04lx", value);
    return text;
}

}  // namespace

// Feeds the program 22 foreground windows, presses copy, checks the confirmation box and the
// program's end, and then checks the three clipboard formats and the order of the lines.
CheckOutcome CheckCopy(const char* exe, const AfterTheEnd& afterTheEnd) {
    CheckNotes notes;
    ProgramUnderTest program(exe);
    if (!Started(program, notes)) {
        return notes.Outcome();
    }
    std::vector<std::unique_ptr<TestWindow>> windows;
    for (int n = 1; n <= kCopyWindows; ++n) {
        // Only the last window carries the mixed-script title, so it is also the last line of the
        // copy and can be checked exactly.
        const std::string title = n == kCopyWindows ? kMixedTitle : "检查窗口 " + std::to_string(n);
        windows.push_back(std::make_unique<TestWindow>(title));
        // Stops at the first window the labels did not follow, because every later line would be
        // misaligned with the expected order.
        if (!notes.Expect(windows.back()->Activate(), "window " + std::to_string(n) + " did not take the foreground") ||
            !notes.Expect(program.WaitForLabelsShowing(windows.back()->Handle(), title),
                          "the labels did not show window " + std::to_string(n) + ": title label " +
                              program.Label(标签_名称))) {
            return notes.Outcome();
        }
    }
    notes.Saw("the labels followed " + std::to_string(kCopyWindows) + " windows, the title " + kMixedTitle +
              " exactly");

    // The press must bring up the box titled 复制完成; the rest of the check depends on it.
    HWND box = PressAndWaitForBox(program, "复制完成");
    if (!notes.Expect(box != nullptr, "no confirmation box after the press")) return notes.Outcome();
    notes.Expect(MessageBoxText(box) == "信息已保存到剪贴板，请粘贴发给相关技术人员。",
                 "the confirmation reads " + MessageBoxText(box));
    // The box must be owned by the main window and be topmost, so it cannot fall behind the user's
    // windows.
    notes.Expect(GetWindow(box, GW_OWNER) == program.Main(), "the confirmation is not owned by the window");
    notes.Expect((GetWindowLongA(box, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, "the confirmation is not topmost");
    // The time is taken before dismissing, so msToExit runs from the OK click to the end of the
    // process.
    const ULONGLONG dismissed = NowMs();
    DismissBox(box);
    const ULONGLONG msToExit = program.MsToExitSince(dismissed);
    if (!notes.Expect(msToExit != kNeverEnded, "the program did not end after the confirmation")) {
        return notes.Outcome();
    }
    notes.Expect(msToExit <= kEndBoundMs, "it ended " + std::to_string(msToExit) + " ms after OK");
    notes.Expect(program.ExitCode() == 0, "exit code " + std::to_string(program.ExitCode()));
    // Lets the caller check what remains after the end, such as leftover processes, before the
    // clipboard is read.
    if (afterTheEnd) afterTheEnd(program, "the confirmation");

    std::string unicode;
    std::string ansi;
    LCID locale = 0;
    // Each missing format is a fault, but the remaining formats are still read and checked.
    notes.Expect(ReadClipboardText(unicode), "no CF_UNICODETEXT");
    notes.Expect(ReadClipboardAnsi(ansi), "no CF_TEXT");
    notes.Expect(ReadClipboardLocale(locale), "no CF_LOCALE");
    std::vector<std::string> lines;
    if (!notes.Expect(SplitClipboardLines(unicode, lines), "lines not each ended by CR LF: " + unicode)) {
        return notes.Outcome();
    }
    notes.Expect(lines.size() == 20, std::to_string(lines.size()) + " lines instead of 20");
    for (std::size_t i = 0; i < lines.size() && i < 20; ++i) {
        ClipboardLine line;
        const HWND expected = windows[windows.size() - lines.size() + i]->Handle();
        if (!notes.Expect(ParseLine(lines[i], line), "line " + std::to_string(i + 1) + " is not a line: " + lines[i]) ||
            !notes.Expect(line.handle == HandleText(expected), "line " + std::to_string(i + 1) + " is not the window's "
                                                                   "in its turn: " + lines[i])) {
            return notes.Outcome();
        }
    }
    ClipboardLine last;
    // The check is repeated outside the loop because the loop stops at 20 lines, while the last
    // parsed line carries the mixed title.
    if (!lines.empty() && ParseLine(lines.back(), last)) {
        notes.Expect(last.title == kMixedTitle, "CF_UNICODETEXT holds the title as " + last.title);
    }
    // CF_TEXT must equal the system's own ANSI conversion of the Unicode text, whatever the system
    // does with characters its code page lacks.
    notes.Expect(ansi == InAnsiCodePage(unicode), "CF_TEXT is not the system's own conversion of the text");
    // CF_LOCALE must name a locale whose ANSI code page is the one CF_TEXT was written in.
    notes.Expect(CodePageOf(locale) == GetACP(), "CF_LOCALE " + Hex(locale) + " has code page " +
                                                     std::to_string(CodePageOf(locale)) + ", not the ANSI " +
                                                     std::to_string(GetACP()));
    notes.Saw(std::to_string(lines.size()) + " lines, CR LF, oldest first; CF_UNICODETEXT exact, CF_TEXT in code page " +
              std::to_string(GetACP()) + ", CF_LOCALE " + Hex(locale) + "; ended " + std::to_string(msToExit) +
              " ms after OK with " + std::to_string(program.ExitCode()));
    return notes.Outcome();
}

// Ends the program in three ways, each on a fresh instance, and checks each time that it exits
// promptly with code 0 and leaves the user's clipboard untouched.
CheckOutcome CheckCloseEnds(const char* exe, const AfterTheEnd& afterEachEnd) {
    const struct {
        const char* name;
        void (*close)(const ProgramUnderTest&);
    } ways[] = {
        {"WM_CLOSE", [](const ProgramUnderTest& p) { PostMessageA(p.Main(), WM_CLOSE, 0, 0); }},
        {"Close", [](const ProgramUnderTest& p) { PostMessageA(p.Main(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
        // The key as it reaches the window: to the control that has the keyboard focus.
        {"Esc", [](const ProgramUnderTest& p) { PostMessageA(p.Control(按钮1), WM_KEYDOWN, VK_ESCAPE, 0x00010001); }},
    };
    CheckNotes notes;
    for (const auto& way : ways) {
        ProgramUnderTest program(exe);
        // A failed start ends the loop, since the remaining ways would fail to start in the same
        // way.
        if (!Started(program, notes)) break;
        // A history to copy, and the user's own text on the clipboard.
        TestWindow window("关闭之前");
        if (!notes.Expect(window.Activate() && program.WaitForLabelsShowing(window.Handle(), "关闭之前"),
                          std::string(way.name) + ": the labels did not follow a window")) {
            // Without the labels following, there is no history, so this way is skipped and the
            // next one is tried.
            continue;
        }
        const std::string usersText = "关闭之前用户复制的文字";
        // The user's text on the clipboard is what proves afterwards that closing did not copy.
        notes.Expect(WriteClipboardText(usersText), "the clipboard could not be written");
        const ULONGLONG closedAt = NowMs();
        way.close(program);
        const ULONGLONG msToExit = program.MsToExitSince(closedAt);
        if (!notes.Expect(msToExit != kNeverEnded, std::string(way.name) + ": the program did not end")) continue;
        notes.Expect(msToExit <= kEndBoundMs, std::string(way.name) + ": ended after " + std::to_string(msToExit) +
                                                  " ms, over " + std::to_string(kEndBoundMs));
        notes.Expect(program.ExitCode() == 0, std::string(way.name) + ": exit code " + std::to_string(program.ExitCode()));
        std::string after;
        // The clipboard must still hold exactly the user's text after the end.
        notes.Expect(ReadClipboardText(after) && after == usersText,
                     std::string(way.name) + ": the close copied, the clipboard now holds " + after);
        notes.Saw(std::string(way.name) + " " + std::to_string(msToExit) + " ms");
        if (afterEachEnd) afterEachEnd(program, way.name);
    }
    return notes.Outcome();
}

namespace {
const char* const kButtonText = "复制信息";
const char* const kBusyNotice = "剪贴板正被其他程序占用，信息未复制。\r\n请稍后再按此按钮。";
}  // namespace

// Holds the clipboard open while the copy button is pressed five times. The program must show a
// notice each time, show no box, stay running and never take the foreground. Once the clipboard is
// free, one press must copy the whole history.
CheckOutcome CheckBusyClipboard(const char* exe, const AfterTheEnd& afterTheEnd) {
    CheckNotes notes;
    ProgramUnderTest program(exe);
    if (!Started(program, notes)) {
        return notes.Outcome();
    }
    std::vector<std::unique_ptr<TestWindow>> windows;
    std::vector<std::string> titles;
    // Records each title beside its window, so the final comparison also covers the window
    // activated between presses.
    const auto activate = [&](const std::string& title) {
        windows.push_back(std::make_unique<TestWindow>(title));
        titles.push_back(title);
        return windows.back()->Activate() && program.WaitForLabelsShowing(windows.back()->Handle(), title);
    };
    for (int n = 1; n <= 4; ++n) {
        if (!notes.Expect(activate("剪贴板 " + std::to_string(n)), "the labels did not follow window " + std::to_string(n))) {
            return notes.Outcome();
        }
    }
    // Started before any press, so every sample where a window of the program held the foreground
    // while the clipboard was busy is counted.
    ForegroundWatch watch(program.Id());
    TestWindow holder("holding the clipboard");
    // Opening the clipboard on another window makes the program's own attempt fail until
    // CloseClipboard.
    if (!notes.Expect(OpenClipboard(holder.Handle()) != FALSE, "the clipboard could not be held")) return notes.Outcome();
    int notices = 0;
    int boxes = 0;
    for (int press = 1; press <= 5; ++press) {
        // What really changes meanwhile is recorded as ever.
        if (press == 4) notes.Expect(activate("剪贴板占用时"), "the labels did not follow the window meanwhile");
        PostMessageA(program.Control(按钮1), BM_CLICK, 0, 0);
        // The press is over once the UI thread has come to the message posted after it.
        if (!notes.Expect(program.WaitForPostedMessagesHandled(20000), "a press did not end")) break;
        // The notice is read from the button's own text.
        if (program.Label(按钮1) == kBusyNotice) ++notices;
        if (FindMessageBox(program.Id(), nullptr) != nullptr) ++boxes;
        notes.Expect(program.Running(), "the program ended at press " + std::to_string(press));
    }
    // Released before the watch stops, so the final sample also covers the moment the clipboard
    // frees.
    CloseClipboard();
    const int programsSamples = watch.Stop();
    notes.Expect(notices == 5, "the notice showed after " + std::to_string(notices) + " of 5 presses; the button reads " +
                                   program.Label(按钮1));
    notes.Expect(boxes == 0, std::to_string(boxes) + " presses showed a box");
    notes.Expect(programsSamples == 0, "a window of the program held the foreground in " +
                                           std::to_string(programsSamples) + " samples");
    // The last window activated, at press 4, must still hold the foreground.
    notes.Expect(GetForegroundWindow() == windows.back()->Handle(), "the foreground left the user's window");
    notes.Saw("5 presses on a held clipboard: the notice each time, no box, the foreground left alone");

    HWND box = PressAndWaitForBox(program, "复制完成");
    if (!notes.Expect(box != nullptr, "no confirmation once the clipboard was free")) return notes.Outcome();
    // The notice must be gone once a copy succeeds, with the button showing its normal text again.
    notes.Expect(program.Label(按钮1) == kButtonText, "the notice outlived the copy: " + program.Label(按钮1));
    const ULONGLONG dismissed = NowMs();
    DismissBox(box);
    const ULONGLONG msToExit = program.MsToExitSince(dismissed);
    notes.Expect(msToExit != kNeverEnded && msToExit <= kEndBoundMs && program.ExitCode() == 0,
                 "the end after the copy: " + std::to_string(msToExit) + " ms, exit code " +
                     std::to_string(program.ExitCode()));
    if (afterTheEnd) afterTheEnd(program, "the confirmation");
    std::string text;
    std::vector<ClipboardLine> lines;
    if (!notes.Expect(ReadClipboardText(text) && ParseClipboardText(text, lines), "no history copied: " + text)) {
        return notes.Outcome();
    }
    // The history must match the activations one for one, by title and by handle, in the order
    // they happened.
    bool whole = lines.size() == titles.size();
    for (std::size_t i = 0; whole && i < lines.size(); ++i) {
        whole = lines[i].title == titles[i] && lines[i].handle == HandleText(windows[i]->Handle());
    }
    notes.Expect(whole, "the history gained or lost lines: " + text);
    notes.Saw("then the copy of " + std::to_string(lines.size()) + " lines, the notice gone");
    return notes.Outcome();
}

// Scans the title bar downwards, at a third of the window's width and at most 40 px from the top
// edge, for the first caption hit. It then moves 3 px lower and requires a caption hit there too.
// Example: outer.top 100 with the first caption at 104 returns y 107.
bool TitleBarPoint(HWND window, POINT& point) {
    RECT outer;
    GetWindowRect(window, &outer);
    point.x = outer.left + (outer.right - outer.left) / 3;
    for (point.y = outer.top; point.y < outer.top + 40; ++point.y) {
        const LRESULT hit = SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y));
        if (hit == HTCAPTION) {
            point.y += 3;  // off the frame's edge
            return SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y)) == HTCAPTION;
        }
    }
    return false;
}

HWND CaptureOf(DWORD thread) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    // Returns null both when no window holds the capture and when the thread's state cannot be
    // read.
    return GetGUIThreadInfo(thread, &info) ? info.hwndCapture : nullptr;
}

namespace {

RECT WindowRectOf(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

std::string Place(const RECT& r) { return std::to_string(r.left) + ", " + std::to_string(r.top); }

// The foreground stays with the user for a while: a window that takes the
// activation does so within a turn or two.
bool ForegroundStays(HWND user, DWORD ms) {
    // WaitUntil returns true as soon as the foreground leaves the user's window, so the negation
    // holds only if it stayed for the whole ms.
    return !WaitUntil([&] { return GetForegroundWindow() != user; }, ms);
}

std::string ForegroundNow() { return HandleText(GetForegroundWindow()) + " " + ClassName(GetForegroundWindow()); }

}  // namespace

// Clicks the middle of the title label; the foreground must stay with the user's window and the
// program must still handle posted messages.
CheckOutcome ClickOnALabel(const ProgramUnderTest& program, HWND user) {
    CheckNotes notes;
    if (!notes.Expect(ClickMiddleOf(program.Control(标签_名称)), "the click could not be sent")) return notes.Outcome();
    notes.Expect(ForegroundStays(user, 1500), "the click moved the foreground to " + ForegroundNow());
    notes.Expect(program.WaitForPostedMessagesHandled(), "the program did not come to the click");
    notes.Saw("a click on a label");
    return notes.Outcome();
}

CheckOutcome DragByTheTitleBar(const ProgramUnderTest& program, HWND user) {
    CheckNotes notes;
    POINT grab;
    if (!notes.Expect(TitleBarPoint(program.Main(), grab), "no point of the title bar found")) return notes.Outcome();
    if (!notes.Expect(ClickAt(grab), "the click could not be sent")) return notes.Outcome();
    // Waited on first, so a click that took the activation shows up before the drag starts.
    notes.Expect(ForegroundStays(user, 1000), "a click on the title bar moved the foreground to " + ForegroundNow());
    // The click handled before the drag's press, and that press away from
    // the click's place: a busy machine must not make the two a double-click.
    notes.Expect(program.WaitForPostedMessagesHandled(), "the program did not come to the click");
    // Moving the grab point by more than the double-click width keeps the drag's press out of the
    // click's double-click rectangle.
    grab.x += GetSystemMetrics(SM_CXDOUBLECLK) + 2;
    const RECT before = WindowRectOf(program.Main());
    const POINT to{grab.x + 60, grab.y + 40};
    // Where exactly it ends is the system's to say (Wine's display reports
    // pointer positions relative to a window that moves, so it can land a
    // step short or long); that it moves with the drag is the program's.
    if (!notes.Expect(DragWithLeftButton(grab, to, 6), "the drag could not be sent")) return notes.Outcome();
    // Requires only that the window moved both right and down, not that it moved by exactly 60 and
    // 40.
    notes.Expect(WaitUntil(
                     [&] {
                         const RECT now = WindowRectOf(program.Main());
                         return now.left > before.left && now.top > before.top;
                     },
                     10000),
                 "the window did not follow the drag: it is at " + Place(WindowRectOf(program.Main())) + ", was at " +
                     Place(before));
    notes.Expect(ForegroundStays(user, 1000), "dragging moved the foreground to " + ForegroundNow());
    notes.Saw("a click on the title bar, and a drag from " + Place(before) + " to " + Place(WindowRectOf(program.Main())));
    return notes.Outcome();
}

CheckOutcome SystemMenuAndItsCommands(const ProgramUnderTest& program, HWND user) {
    CheckNotes notes;
    POINT grab;
    if (!notes.Expect(TitleBarPoint(program.Main(), grab), "no point of the title bar found")) return notes.Outcome();
    // The window's place before the commands; Move, Size and Maximise must all leave it exactly
    // here.
    const RECT before = WindowRectOf(program.Main());

    // The menu itself, opened by a real right-click on the title bar.
    if (!notes.Expect(RightClickAt(grab), "the right-click could not be sent")) return notes.Outcome();
    HWND menu = nullptr;
    // The system menu is found as a window of the program's process with the system's menu class
    // name.
    if (!notes.Expect(WaitUntil([&] { return (menu = FindProcessWindow(program.Id(), "#32768", nullptr)) != nullptr; },
                                5000),
                      "no system menu opened")) {
        return notes.Outcome();
    }
    notes.Expect(ForegroundStays(user, 500), "the menu moved the foreground to " + ForegroundNow());
    // Esc closes it without a command (the menu, not the foreground, takes its keys).
    PostMessageA(menu, WM_KEYDOWN, VK_ESCAPE, 0);
    notes.Expect(WaitUntil([&] { return FindProcessWindow(program.Id(), "#32768", nullptr) == nullptr; }, 5000),
                 "the menu stayed open");

    // Its commands as the menu sends them: with the cursor's place.
    const LPARAM cursor = MAKELPARAM(grab.x, grab.y);
    const struct {
        WPARAM command;
        const char* name;
    } commands[] = {{SC_MOVE, "Move"}, {SC_SIZE, "Size"}, {SC_MAXIMIZE, "Maximise"}};
    for (const auto& c : commands) {
        MoveCursorTo(grab);
        PostMessageA(program.Main(), WM_SYSCOMMAND, c.command, cursor);
        program.WaitForPostedMessagesHandled();
        // Moves the cursor away while the command might be running a move or size loop; if a loop
        // were running, the window would follow and the rectangle check would catch it.
        MoveCursorTo({grab.x + 40, grab.y + 30});  // a move loop would carry the window along
        program.WaitForPostedMessagesHandled();
        notes.Expect(ForegroundStays(user, 300), std::string(c.name) + " moved the foreground to " + ForegroundNow());
        const RECT now = WindowRectOf(program.Main());
        notes.Expect(EqualRect(&now, &before) != FALSE,
                     std::string(c.name) + " moved or sized the window to " + Place(now));
        notes.Expect(CaptureOf(program.UiThreadId()) == nullptr, std::string(c.name) + " left the mouse captured");
        // Gives the foreground back to the user if a command took it, so the next command is
        // judged on its own.
        if (GetForegroundWindow() != user) SetForegroundWindow(user);
    }
    // Minimise and Restore must work as usual; only the foreground is judged here.
    PostMessageA(program.Main(), WM_SYSCOMMAND, SC_MINIMIZE, cursor);
    notes.Expect(WaitUntil([&] { return IsIconic(program.Main()) != FALSE; }, 5000), "Minimise did not minimise");
    PostMessageA(program.Main(), WM_SYSCOMMAND, SC_RESTORE, cursor);
    notes.Expect(WaitUntil([&] { return !IsIconic(program.Main()) && IsWindowVisible(program.Main()); }, 5000),
                 "Restore did not restore");
    notes.Expect(ForegroundStays(user, 300), "Minimise and Restore moved the foreground to " + ForegroundNow());
    notes.Saw("the system menu, Move, Size, Maximise, Minimise and Restore");
    return notes.Outcome();
}

// Minimises and restores through posted commands, then requires the window back at its old
// top-left corner and the foreground still with the user.
CheckOutcome MinimiseAndRestore(const ProgramUnderTest& program, HWND user) {
    CheckNotes notes;
    const RECT before = WindowRectOf(program.Main());
    PostMessageA(program.Main(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    if (!notes.Expect(WaitUntil([&] { return IsIconic(program.Main()) != FALSE; }, 5000), "not minimised")) {
        return notes.Outcome();
    }
    PostMessageA(program.Main(), WM_SYSCOMMAND, SC_RESTORE, 0);
    // Wine shows the window before it has put it back in place.
    notes.Expect(WaitUntil(
                     [&] {
                         const RECT now = WindowRectOf(program.Main());
                         return !IsIconic(program.Main()) && IsWindowVisible(program.Main()) && now.left == before.left &&
                                now.top == before.top;
                     },
                     5000),
                 "not restored in place: at " + Place(WindowRectOf(program.Main())) + ", was at " + Place(before));
    notes.Expect(ForegroundStays(user, 300), "the foreground moved to " + ForegroundNow());
    notes.Saw("minimised and restored in place");
    return notes.Outcome();
}

// Presses the copy button and holds it for about a second, during which neither a copy nor a
// foreground change may happen, then releases it. The release must copy a history that contains
// only the user's window.
CheckOutcome HoldTheButtonThenRelease(ProgramUnderTest& program, HWND user) {
    CheckNotes notes;
    RECT button{};
    GetWindowRect(program.Control(按钮1), &button);
    const POINT middle{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
    if (!notes.Expect(PressLeftButtonAt(middle), "the press could not be sent")) return notes.Outcome();
    // The one-second wait is also the length of the hold.
    notes.Expect(ForegroundStays(user, 1000), "the held button moved the foreground to " + ForegroundNow());
    notes.Expect(FindMessageBox(program.Id(), nullptr) == nullptr, "the copy ran before the button was released");
    if (!notes.Expect(ReleaseLeftButtonAt(middle), "the release could not be sent")) return notes.Outcome();
    HWND box = nullptr;
    if (!notes.Expect(WaitUntil([&] { return (box = FindMessageBox(program.Id(), "复制完成")) != nullptr; }, 15000),
                      "the release did not copy")) {
        return notes.Outcome();
    }
    const ULONGLONG dismissed = NowMs();
    DismissBox(box);
    const ULONGLONG msToExit = program.MsToExitSince(dismissed);
    notes.Expect(msToExit != kNeverEnded && program.ExitCode() == 0,
                 "the end after the copy: exit code " + std::to_string(program.ExitCode()));
    std::string text;
    std::vector<ClipboardLine> lines;
    // The user's window was the only one activated since start, so every line must name it, and
    // there must be at least one line.
    if (notes.Expect(ReadClipboardText(text) && ParseClipboardText(text, lines), "no history copied: " + text)) {
        bool userAlone = !lines.empty();
        for (const ClipboardLine& line : lines) userAlone = userAlone && line.handle == HandleText(user);
        notes.Expect(userAlone, "the history holds other windows than the user's: " + text);
    }
    notes.Saw("the button held a second, then released: the copy ran");
    return notes.Outcome();
}

// Runs the click, drag, system-menu and minimise checks against the user's window while a
// foreground watch counts samples. The hold-and-release check runs last because its copy ends the
// program.
CheckOutcome CheckNoActivation(const char* exe) {
    CheckNotes notes;
    ProgramUnderTest program(exe);
    if (!Started(program, notes)) {
        return notes.Outcome();
    }
    TestWindow user("用户的窗口");
    if (!notes.Expect(user.Activate() && program.WaitForLabelsShowing(user.Handle(), "用户的窗口"),
                      "the labels did not follow the user's window")) {
        return notes.Outcome();
    }
    // Folds a sub-check into this one: a failed step's seen text becomes a fault, and a passed
    // step's becomes a fact.
    const auto add = [&notes](const CheckOutcome& step) {
        if (step.verdict == Verdict::Fail) notes.Expect(false, step.seen);
        else notes.Saw(step.seen);
    };
    ForegroundWatch watch(program.Id());
    add(ClickOnALabel(program, user.Handle()));
    add(DragByTheTitleBar(program, user.Handle()));
    add(SystemMenuAndItsCommands(program, user.Handle()));
    add(MinimiseAndRestore(program, user.Handle()));
    // Stopped before the hold, whose confirmation box is expected to take the foreground.
    const int samples = watch.Stop();
    notes.Expect(samples == 0, "a window of the program held the foreground in " + std::to_string(samples) + " samples");
    // Last, as it ends the program; its confirmation takes the foreground, as a box to read does.
    add(HoldTheButtonThenRelease(program, user.Handle()));
    return notes.Outcome();
}

// The nine controls' places at 96 DPI, as client coordinates left, top, width and height.
const ControlPlace kPlaces[9] = {
    {标签1, 16, 8, 64, 24},     {标签_句柄, 96, 8, 250, 24}, {标签4, 16, 35, 64, 24},
    {标签_类名, 96, 35, 250, 24}, {标签2, 16, 65, 64, 24},     {标签_名称, 96, 65, 250, 24},
    {标签3, 16, 98, 64, 24},     {标签_路径, 96, 98, 250, 24}, {按钮1, 19, 136, 336, 40},
};
// The controls whose whole text must fit inside them.
const int kTextControls[5] = {标签1, 标签4, 标签2, 标签3, 按钮1};

// Rounds pixels × dpi / 96 to the nearest pixel, with halves rounded up: 213 px at 144 DPI gives
// (30672 + 48) / 96 = 320.
int Scaled(int pixels, int dpi) { return (pixels * dpi + 48) / 96; }

RECT ScreenRectOf(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

RECT ClientPlaceOf(HWND control, HWND parent) {
    RECT r = ScreenRectOf(control);
    // Passing a RECT as two POINTs maps both corners from screen to parent client coordinates.
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

LOGFONTA StockGuiFont() {
    LOGFONTA font{};
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    return font;
}

// Builds the stock GUI font at the given height with a natural width and measures the text in a
// memory DC. The original object is selected back before the DC and the font are deleted.
SIZE TextSize(const std::string& text, long lfHeight) {
    LOGFONTA described = StockGuiFont();
    described.lfHeight = lfHeight;
    described.lfWidth = 0;
    HFONT font = CreateFontIndirectA(&described);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE size{};
    const std::wstring wide = Wide(text);
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(font);
    return size;
}

// Requires the outer size and every control place to equal the 96-DPI layout scaled to dpi, each
// control inside the client area, and each text control's text to fit in a font of fontHeight.
CheckOutcome CheckLaidOutAt(const ProgramUnderTest& program, int dpi, long fontHeight) {
    CheckNotes notes;
    HWND main = program.Main();
    const RECT outer = ScreenRectOf(main);
    notes.Expect(outer.right - outer.left == Scaled(380, dpi) && outer.bottom - outer.top == Scaled(213, dpi),
                 "outer size " + std::to_string(outer.right - outer.left) + "x" +
                     std::to_string(outer.bottom - outer.top) + ", not " + std::to_string(Scaled(380, dpi)) + "x" +
                     std::to_string(Scaled(213, dpi)));
    RECT client{};
    GetClientRect(main, &client);
    for (const ControlPlace& place : kPlaces) {
        const RECT r = ClientPlaceOf(program.Control(place.id), main);
        const std::string control = "control " + std::to_string(place.id);
        notes.Expect(r.left == Scaled(place.left, dpi) && r.top == Scaled(place.top, dpi) &&
                         r.right - r.left == Scaled(place.width, dpi) && r.bottom - r.top == Scaled(place.height, dpi),
                     control + " at " + std::to_string(r.left) + "," + std::to_string(r.top) + " " +
                         std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top));
        // Only the right and bottom edges are compared; the left and top are already fixed by the
        // exact place check.
        notes.Expect(r.right <= client.right && r.bottom <= client.bottom, control + " is cut off by the frame");
    }
    for (int id : kTextControls) {
        const RECT r = ClientPlaceOf(program.Control(id), main);
        // Measures the text the control shows now, so a longer translation or font is judged as it
        // appears on screen.
        const SIZE text = TextSize(WindowText(program.Control(id)), fontHeight);
        notes.Expect(text.cx <= r.right - r.left && text.cy <= r.bottom - r.top,
                     "the text of control " + std::to_string(id) + " is cut off: " + std::to_string(text.cx) + "x" +
                         std::to_string(text.cy) + " in " + std::to_string(r.right - r.left) + "x" +
                         std::to_string(r.bottom - r.top));
    }
    notes.Saw(std::to_string(dpi) + " DPI: " + std::to_string(outer.right - outer.left) + "x" +
              std::to_string(outer.bottom - outer.top) + ", the nine controls in place and inside, the texts whole in a " +
              std::to_string(-fontHeight) + " px font");
    return notes.Outcome();
}

CheckOutcome CheckWindowAtThisScaling(const char* exe) {
    CheckNotes notes;
    ProgramUnderTest program(exe);
    if (!Started(program, notes)) {
        return notes.Outcome();
    }
    // The window's own DPI where the system keeps one (Windows 10 1607 and
    // later), else the system's.
    HDC screen = GetDC(nullptr);
    const int systemDpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    // Looked up at run time so the check still runs on systems whose user32 lacks the function.
    // Zero or absence falls back to the system DPI.
    auto getDpi = reinterpret_cast<GetDpiForWindowFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "GetDpiForWindow")));
    const int dpi = getDpi != nullptr && getDpi(program.Main()) > 0 ? static_cast<int>(getDpi(program.Main())) : systemDpi;
    // Rescales the stock font's height from system DPI to the window's: -11 at 192 DPI on a 96-DPI
    // system gives -22.
    const long fontHeight = MulDiv(StockGuiFont().lfHeight, dpi, systemDpi);
    const CheckOutcome laidOut = CheckLaidOutAt(program, dpi, fontHeight);
    // The program is closed before returning, whatever the layout verdict.
    program.Close();
    program.WaitForExit(5000);
    return laidOut;
}

namespace {
// With eight of each hold length, the whole check runs in seconds.
constexpr int kHoldsPerLength = 8;  // the benchmark makes 100; a check gives an account in seconds
constexpr int kCheckFlips = 40;
// The median end-to-end latency must not exceed this.
constexpr double kPollTurnMs = 50.0;

std::string Figure(double value) {
    char text[32];
    // Whole values print without decimals and others with one: 5 gives "5" and 2.5 gives "2.5".
    std::snprintf(text, sizeof text, value == static_cast<int>(value) ? "%.0f" : "%.1f", value);
    return text;
}
}  // namespace

// Optionally starts CPU load, then makes holds of every length in kHoldLengthsMs in shuffled
// order, in runs of up to kHoldsPerRun, each run on a fresh instance. An independent witness hook
// watches alongside the program. Per length, it counts holds captured, holds witnessed and holds
// that stayed brief. A brief hold of at least 5 ms that the witness saw but the program did not
// capture is a fault.
CheckOutcome CheckCapture(const char* exe, const std::string& spinnerCommandLine) {
    CheckNotes notes;
    std::unique_ptr<CpuLoad> load;
    if (!spinnerCommandLine.empty()) {
        load = std::make_unique<CpuLoad>(spinnerCommandLine);
        notes.Saw(std::to_string(load->Count()) + " CPU-bound processes at above-normal priority");
    }
    std::vector<double> order;
    for (double length : kHoldLengthsMs) order.insert(order.end(), kHoldsPerLength, length);
    // A fixed seed makes the order and the pacing repeat from run to run.
    std::mt19937 random(20261213);
    std::shuffle(order.begin(), order.end(), random);
    Witness witness;
    if (!notes.Expect(witness.Hooked(), "the witness could not set its hook")) return notes.Outcome();
    HoldsRun run;
    for (std::size_t first = 0; first < order.size(); first += kHoldsPerRun) {
        const std::size_t last = std::min(order.size(), first + kHoldsPerRun);
        const std::vector<double> lengths(order.begin() + static_cast<std::ptrdiff_t>(first),
                                          order.begin() + static_cast<std::ptrdiff_t>(last));
        // One generator is shared across all runs, so the runs continue one random sequence
        // instead of repeating it.
        if (!notes.Expect(RunHolds(exe, lengths, random, witness, nullptr, run), "a run of holds could not be made")) {
            return notes.Outcome();
        }
    }
    std::vector<double> detection;
    for (double length : kHoldLengthsMs) {
        int holds = 0, captured = 0, witnessed = 0, programsMisses = 0, brief = 0;
        for (const HoldSeen& hold : run.holds) {
            // Exact comparison works because each hold's length was copied from the same
            // kHoldLengthsMs value.
            if (hold.lengthMs != length) continue;
            ++holds;
            brief += StayedBrief(length, hold.heldMs) ? 1 : 0;
            captured += hold.captured ? 1 : 0;
            witnessed += hold.witnessedAfterMs >= 0 ? 1 : 0;
            if (hold.captured) detection.push_back(hold.detectionMs);
            notes.Expect(!hold.wrongRecord, "a wrong line for a hold of " + Figure(length) + " ms");
            // A miss only counts when the witness saw the hold and it stayed brief; otherwise the
            // system, not the program, may explain it.
            if (!hold.captured && hold.witnessedAfterMs >= 0 && length >= 5 && StayedBrief(length, hold.heldMs)) {
                ++programsMisses;
            }
        }
        notes.Saw(Figure(length) + " ms: " + std::to_string(captured) + "/" + std::to_string(holds) + " (witness " +
                  std::to_string(witnessed) + (load ? ", " + std::to_string(brief) + " stayed brief" : "") + ")");
        notes.Expect(programsMisses == 0, std::to_string(programsMisses) + " brief holds of " + Figure(length) +
                                              " ms that the witness saw were missed");
    }
    // A line for a window that no hold created is a fault.
    notes.Expect(run.otherLines == 0, std::to_string(run.otherLines) + " lines of no window of the run");
    const Summary summary = Summarise(detection);
    notes.Saw("hold's start to its line's stamp p50 " + Figure(summary.p50) + " / p90 " + Figure(summary.p90) +
              " / max " + Figure(summary.max) + " ms");
    // Wine passes no Windows priority on to Linux: there the load runs no
    // higher than the program, and the tracker no higher than the load, so
    // what a busy Windows does cannot be judged; what was seen is still said.
    if (load && UnderWine()) {
        return CheckNotes::Skipped("Wine passes no thread priority on to Linux, so the load cannot run above normal "
                                   "nor the tracker above it; seen: " + notes.Outcome().seen);
    }
    return notes.Outcome();
}

CheckOutcome CheckLatency(const char* exe) {
    CheckNotes notes;
    std::mt19937 random(20261214);
    std::vector<Flip> flips;
    // Each round starts a fresh instance with at most kFlipsPerRound flips until kCheckFlips flips
    // have been asked for; the last round takes the remainder.
    for (int round = 1, left = kCheckFlips; left > 0; ++round, left -= kFlipsPerRound) {
        if (!notes.Expect(RunFlips(exe, round, std::min(left, kFlipsPerRound), random, flips),
                          "a round of flips could not be made")) {
            return notes.Outcome();
        }
        // Advances the generator by a fixed amount per round, so a later round's draws do not
        // depend on how many the previous round consumed.
        random.discard(kFlipsPerRound);
    }
    std::vector<double> endToEnd;
    int lost = 0;
    for (const Flip& flip : flips) {
        // A labelMs of 0 marks a flip the label never showed; it counts as lost and is left out of
        // the timings.
        if (flip.labelMs == 0) ++lost;
        else endToEnd.push_back(flip.labelMs - flip.flipMs);
    }
    const Summary summary = Summarise(endToEnd);
    notes.Saw("flip to handle label over " + std::to_string(flips.size()) + " flips: p50 " + Figure(summary.p50) +
              " / p90 " + Figure(summary.p90) + " / max " + Figure(summary.max) + " ms");
    notes.Expect(lost == 0, std::to_string(lost) + " flips never reached the label");
    notes.Expect(summary.p50 <= kPollTurnMs, "the median is longer than a turn of the poll");
    return notes.Outcome();
}

namespace {

std::string ImagePathOf(DWORD processId) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (process == nullptr) return std::string();
    wchar_t path[MAX_PATH];
    DWORD size = MAX_PATH;
    // On success, size becomes the character count without the terminator, which is what the
    // conversion below is given.
    const bool read = QueryFullProcessImageNameW(process, 0, path, &size) != FALSE;
    CloseHandle(process);
    return read ? Utf8(path, static_cast<int>(size)) : std::string();
}

// The first direct child window of the frame that another process owns.
HWND ChildOfAnotherProcess(HWND frame) {
    DWORD frameProcess = 0;
    GetWindowThreadProcessId(frame, &frameProcess);
    for (HWND child = nullptr; (child = FindWindowExW(frame, child, nullptr, nullptr)) != nullptr;) {
        DWORD process = 0;
        GetWindowThreadProcessId(child, &process);
        if (process != frameProcess) return child;
    }
    return nullptr;
}

}  // namespace

// Opens Settings as a Store app, waits for its frame to hold the foreground, and requires the
// program's path label to show the image of the hosted app's process rather than the frame's. The
// check is skipped where the system has no such app, and Settings and the program are closed at
// the end.
CheckOutcome CheckStoreApp(const char* exe) {
    CheckNotes notes;
    ProgramUnderTest program(exe);
    if (!Started(program, notes)) {
        return notes.Outcome();
    }
    // Only where the system knows the address: elsewhere opening it could
    // ask the user what to open it with.
    HKEY protocol = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, L"ms-settings", 0, KEY_READ, &protocol) != ERROR_SUCCESS) {
        return CheckNotes::Skipped("this system has no Store app: no ms-settings: to open (Windows 10 and 11 have it)");
    }
    RegCloseKey(protocol);
    SHELLEXECUTEINFOW open{};
    open.cbSize = sizeof open;
    // Suppresses error UI, so a failed open returns false instead of prompting the user.
    open.fMask = SEE_MASK_FLAG_NO_UI;
    open.lpVerb = L"open";
    open.lpFile = L"ms-settings:";
    open.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&open)) {
        return CheckNotes::Skipped("this system has no Store app: ms-settings: did not open");
    }
    HWND frame = nullptr;
    HWND app = nullptr;
    // Up to 20 s for the foreground to become an ApplicationFrameWindow that already hosts a child
    // window from another process; frame is kept even if that child never appears.
    WaitUntil(
        [&] {
            HWND foreground = GetForegroundWindow();
            if (ClassName(foreground) != "ApplicationFrameWindow") return false;
            frame = foreground;
            return (app = ChildOfAnotherProcess(frame)) != nullptr;
        },
        20000);
    if (frame == nullptr || app == nullptr) {
        return CheckNotes::Skipped("Settings did not come to the foreground as a Store app's frame");
    }
    DWORD frameProcess = 0, appProcess = 0;
    GetWindowThreadProcessId(frame, &frameProcess);
    GetWindowThreadProcessId(app, &appProcess);
    const std::string framePath = ImagePathOf(frameProcess);
    const std::string appPath = ImagePathOf(appProcess);
    const std::string handle = HandleText(frame);
    notes.Expect(WaitUntil([&] { return program.Label(标签_句柄) == handle; }, 10000),
                 "the labels did not follow the Store app's frame");
    const std::string shown = program.Label(标签_路径);
    // Compared case-insensitively, since the same path can differ in case between sources.
    notes.Expect(lstrcmpiW(Wide(shown).c_str(), Wide(appPath).c_str()) == 0,
                 "the path shown is " + shown + ", not the app's " + appPath);
    // When there is no backslash, npos + 1 wraps to 0, so the whole string is kept.
    const auto file = [](const std::string& path) { return path.substr(path.find_last_of('\\') + 1); };
    notes.Saw("Settings' frame (" + file(framePath) + ") named by the app's program " + file(shown));
    // The frame is closed and waited on for up to 10 s, so Settings does not stay open after the
    // check.
    PostMessageW(frame, WM_CLOSE, 0, 0);
    WaitUntil([&] { return !IsWindow(frame); }, 10000);
    program.Close();
    program.WaitForExit(5000);
    return notes.Outcome();
}
