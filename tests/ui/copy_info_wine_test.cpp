// The copy-information command end to end: the button puts the history on the
// clipboard, the confirmation box is owned by the main window, and dismissing
// it ends the program with 0; a clipboard held by another program gives the
// error box instead and keeps the program and its history.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "program_driver.h"
#include "wine_test_support.h"
#include "ui/main_window_controls.h"

namespace {

const char* const kConfirmationCaption = "复制完成";
const char* const kConfirmationText = "信息已保存到剪贴板，请粘贴发给相关技术人员。";
const char* const kErrorText = "无法写入剪贴板，信息未复制。请关闭占用剪贴板的程序后再次点击“复制信息”。";

class CopyInfoTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ClearForeground());
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(program.WaitForWindow());
    }

    // Activates count new windows one after another, each shown by the
    // program before the next, so each gives one line.
    void ActivateWindows(int count, const std::string& titlePrefix) {
        for (int i = 1; i <= count; ++i) {
            windows.push_back(std::make_unique<TestWindow>(titlePrefix + std::to_string(i)));
            ASSERT_TRUE(windows.back()->Activate());
            ASSERT_TRUE(program.WaitForLabelsShowing(windows.back()->Handle(), titlePrefix + std::to_string(i)))
                << "window " << i << " did not reach the labels";
        }
    }

    // The clipboard must hold exactly the lines of windows[first..last], oldest first.
    void ExpectClipboardShows(std::size_t first, std::size_t last, const std::string& titlePrefix) {
        std::string text;
        ASSERT_TRUE(ReadClipboardText(text)) << "no text on the clipboard";
        std::vector<std::string> lines;
        ASSERT_TRUE(SplitClipboardLines(text, lines)) << "not CR LF after every line: " << text;
        ASSERT_EQ(lines.size(), last - first + 1);
        long long previousTime = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(lines[i]);
            ClipboardLine line;
            ASSERT_TRUE(ParseLine(lines[i], line));
            const std::size_t n = first + i;
            EXPECT_EQ(line.handle, HandleText(windows[n - 1]->Handle()));
            EXPECT_EQ(line.className, kTestWindowClass);
            EXPECT_EQ(line.title, titlePrefix + std::to_string(n));
            EXPECT_EQ(lstrcmpiA(line.path.c_str(), OwnExePath().c_str()), 0);
            EXPECT_GE(line.time, previousTime);
            previousTime = line.time;
        }
    }

    // Dismisses the confirmation box; the program must end through the command in time.
    void DismissAndExpectTheEnd(HWND box) {
        const ULONGLONG dismissed = NowMs();
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        ExpectEndedThroughTheCommand(dismissed);
    }

    void ExpectEndedThroughTheCommand(ULONGLONG dismissedAt) {
        ExpectCleanEndSince(program, dismissedAt, "the dismissal");
        EXPECT_EQ(program.TraceCount("window-still-open"), 1) << "the window was closed before the end";
    }

    ProgramUnderTest program;
    std::vector<std::unique_ptr<TestWindow>> windows;
};

struct Dismissal {
    const char* name;
    void (*dismiss)(HWND box);
};

const Dismissal kDismissals[] = {
    {"OK", [](HWND box) { PostMessageA(box, WM_COMMAND, IDOK, 0); }},
    {"close button", [](HWND box) { PostMessageA(box, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    {"Esc", [](HWND box) { PostMessageA(GetDlgItem(box, IDOK), WM_KEYDOWN, VK_ESCAPE, 0x00010001); }},
};

}  // namespace

TEST_F(CopyInfoTest, AfterTwentyFiveChangesTheClipboardHoldsTheLastTwenty) {
    ActivateWindows(25, "窗口 ");
    HWND box = PressAndWaitForBox(program, kConfirmationCaption);
    ASSERT_NE(box, nullptr) << "no confirmation box";
    EXPECT_EQ(MessageBoxText(box), kConfirmationText);
    EXPECT_EQ(GetWindow(box, GW_OWNER), program.Main()) << "the box must be owned by the main window";
    EXPECT_TRUE(GetWindowLongA(box, GWL_EXSTYLE) & WS_EX_TOPMOST);
    DismissAndExpectTheEnd(box);
    ExpectClipboardShows(6, 25, "窗口 ");
}

TEST_F(CopyInfoTest, EachWayOfDismissingTheBoxEndsTheProgram) {
    // One program per way: this fixture's for the first, new ones for the rest.
    for (const Dismissal& way : kDismissals) {
        SCOPED_TRACE(way.name);
        ProgramUnderTest own;
        ProgramUnderTest& running = &way == &kDismissals[0] ? program : own;
        if (&running == &own) {
            ASSERT_TRUE(own.Start());
            ASSERT_TRUE(own.WaitForWindow());
        }
        HWND box = PressAndWaitForBox(running, kConfirmationCaption);
        ASSERT_NE(box, nullptr);
        const ULONGLONG dismissed = NowMs();
        way.dismiss(box);
        ExpectCleanEndSince(running, dismissed, "the dismissal");
    }
}

TEST_F(CopyInfoTest, ARealClickOnTheButtonCopiesAndEnds) {
    ActivateWindows(3, "点击 ");
    ASSERT_TRUE(ClickMiddleOf(program.Control(按钮1)));
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (box = FindMessageBox(program.Id(), kConfirmationCaption)) != nullptr; },
                          15000));
    DismissAndExpectTheEnd(box);
    ExpectClipboardShows(1, 3, "点击 ");
}

TEST_F(CopyInfoTest, LongLinesBeyondTheFirstBlockAreCopiedWhole) {
    const std::string prefix = std::string(240, 'T') + " ";
    ActivateWindows(20, prefix);
    HWND box = PressAndWaitForBox(program, kConfirmationCaption);
    ASSERT_NE(box, nullptr);
    DismissAndExpectTheEnd(box);
    std::string text;
    ASSERT_TRUE(ReadClipboardText(text));
    EXPECT_GT(text.size(), 5120u) << "the case needs more than one block of text";
    ExpectClipboardShows(1, 20, prefix);
}

TEST_F(CopyInfoTest, AHeldClipboardGivesTheErrorBoxAndKeepsTheHistory) {
    ActivateWindows(4, "剪贴板 ");
    TestWindow holder("holding the clipboard");
    ASSERT_TRUE(OpenClipboard(holder.Handle()));
    HWND errorBox = PressAndWaitForBox(program, "错误");
    const bool confirmed = FindMessageBox(program.Id(), kConfirmationCaption) != nullptr;
    CloseClipboard();
    ASSERT_NE(errorBox, nullptr) << "no error box while the clipboard was held";
    EXPECT_FALSE(confirmed) << "the confirmation box claimed success";
    EXPECT_EQ(MessageBoxText(errorBox), kErrorText);
    EXPECT_EQ(GetWindow(errorBox, GW_OWNER), program.Main());
    PostMessageA(errorBox, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitUntil([&] { return FindMessageBox(program.Id(), "错误") == nullptr; }, 10000));
    EXPECT_FALSE(WaitUntil([&] { return !program.Running(); }, 500)) << "the program ended after the error";
    // The box held the foreground; once it is gone the user's window has it
    // back, and the program's own window never keeps it.
    EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == windows.back()->Handle(); }, 3000))
        << "the foreground went to " << ClassName(GetForegroundWindow());
    EXPECT_FALSE(WaitUntil([&] { return GetForegroundWindow() != windows.back()->Handle(); }, 500))
        << "the foreground went on to " << ClassName(GetForegroundWindow());

    // The second press, with the clipboard free, succeeds with the whole history.
    HWND box = PressAndWaitForBox(program, kConfirmationCaption);
    ASSERT_NE(box, nullptr) << "no confirmation on the second press";
    DismissAndExpectTheEnd(box);
    std::string text;
    ASSERT_TRUE(ReadClipboardText(text));
    std::vector<std::string> lines;
    ASSERT_TRUE(SplitClipboardLines(text, lines));
    // The error box itself took the foreground meanwhile: later lines may follow ours.
    ASSERT_GE(lines.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        ClipboardLine line;
        ASSERT_TRUE(ParseLine(lines[i], line)) << lines[i];
        EXPECT_EQ(line.title, "剪贴板 " + std::to_string(i + 1));
        EXPECT_EQ(line.handle, HandleText(windows[i]->Handle()));
    }
}

// The user puts another window in front while the error box is up, then
// clicks the box's OK (which makes the box active again): the foreground must
// go to that window, the last one the user chose, not the one from before.
TEST_F(CopyInfoTest, AfterTheErrorBoxTheForegroundGoesToTheUsersLatestWindow) {
    ActivateWindows(2, "盒子之前 ");
    const HWND earlier = windows.back()->Handle();
    TestWindow holder("holding the clipboard");
    ASSERT_TRUE(OpenClipboard(holder.Handle()));
    HWND errorBox = PressAndWaitForBox(program, "错误");
    CloseClipboard();
    ASSERT_NE(errorBox, nullptr);
    // The box takes the foreground as it opens, a moment after it shows: only
    // then does the user put another window in front.
    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == errorBox; }, 5000));

    TestWindow latest("盒子时的新窗口");
    ASSERT_TRUE(latest.Activate());
    ASSERT_TRUE(program.WaitForLabelsShowing(latest.Handle(), "盒子时的新窗口"));
    ASSERT_TRUE(SetForegroundWindow(errorBox));  // the user's click on the box
    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == errorBox; }, 3000));
    PostMessageA(errorBox, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitUntil([&] { return FindMessageBox(program.Id(), "错误") == nullptr; }, 10000));

    EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == latest.Handle(); }, 3000))
        << "the foreground went to " << WindowText(GetForegroundWindow());
    EXPECT_FALSE(WaitUntil([&] { return GetForegroundWindow() != latest.Handle(); }, 500))
        << "the foreground went on to " << WindowText(GetForegroundWindow());
    EXPECT_NE(GetForegroundWindow(), earlier);

    HWND box = PressAndWaitForBox(program, kConfirmationCaption);
    ASSERT_NE(box, nullptr);
    DismissAndExpectTheEnd(box);
    std::string text;
    ASSERT_TRUE(ReadClipboardText(text));
    std::vector<std::string> lines;
    ASSERT_TRUE(SplitClipboardLines(text, lines));
    bool latestSeen = false;
    for (const std::string& text : lines) {
        ClipboardLine line;
        ASSERT_TRUE(ParseLine(text, line)) << text;
        if (line.handle == HandleText(latest.Handle())) latestSeen = true;
        EXPECT_FALSE(latestSeen && line.handle == HandleText(earlier))
            << "the history shows the earlier window taking the focus back: " << text;
    }
}

TEST_F(CopyInfoTest, AnEmptyHistoryGivesAClipboardHoldingOnlyTheTerminatingZero) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL earlier = GlobalAlloc(GMEM_MOVEABLE, 8);
    std::memcpy(GlobalLock(earlier), "earlier", 8);
    GlobalUnlock(earlier);
    SetClipboardData(CF_TEXT, earlier);
    CloseClipboard();

    HWND box = PressAndWaitForBox(program, kConfirmationCaption);
    ASSERT_NE(box, nullptr);
    DismissAndExpectTheEnd(box);
    std::string text = "not read";
    ASSERT_TRUE(ReadClipboardText(text)) << "no text on the clipboard";
    EXPECT_EQ(text, "");
}

// A click posted to the button or to the window while a box of the command
// is up must not run the command again inside itself: one join, one box.
TEST_F(CopyInfoTest, AClickPostedWhileItsBoxIsUpDoesNothing) {
    const struct {
        const char* name;
        bool holdClipboard;
        const char* caption;
    } boxes[] = {{"error", true, "错误"}, {"confirmation", false, kConfirmationCaption}};  // the last one ends
    ActivateWindows(2, "盒子 ");
    for (const auto& c : boxes) {
        SCOPED_TRACE(c.name);
        TestWindow holder("holding the clipboard");
        if (c.holdClipboard) {
            ASSERT_TRUE(OpenClipboard(holder.Handle()));
        }
        HWND box = PressAndWaitForBox(program, c.caption);
        ASSERT_NE(box, nullptr);
        PostMessageA(program.Control(按钮1), BM_CLICK, 0, 0);
        PostMessageA(program.Main(), WM_COMMAND, MAKEWPARAM(按钮1, BN_CLICKED),
                     reinterpret_cast<LPARAM>(program.Control(按钮1)));
        const auto boxCount = [&] {
            int count = 0;
            for (HWND w = nullptr; (w = FindWindowExA(nullptr, w, "#32770", nullptr));) {
                DWORD owner = 0;
                GetWindowThreadProcessId(w, &owner);
                if (owner == program.Id() && IsWindowVisible(w)) ++count;
            }
            return count;
        };
        EXPECT_FALSE(WaitUntil([&] { return boxCount() > 1; }, 1500)) << "the command ran inside itself";
        if (c.holdClipboard) {
            CloseClipboard();
            PostMessageA(box, WM_COMMAND, IDOK, 0);
            ASSERT_TRUE(WaitUntil([&] { return boxCount() == 0; }, 5000));
            EXPECT_TRUE(program.Running());
        } else {
            DismissAndExpectTheEnd(box);
        }
    }
}

// The tracker has seen a change and the presenter has not shown it yet (the
// test build holds the presenter back after its first record): the press
// copies it all the same, after the lines shown, once each.
TEST(CopyInfoPress, AChangeSeenJustBeforeThePressIsInTheCopy) {
    TestWindow home("按下之前");
    ASSERT_TRUE(home.Activate());
    ProgramUnderTest program;
    ASSERT_TRUE(program.Start("QORINSPY_TEST_HOLD_PRESENTER=1"));
    ASSERT_TRUE(program.WaitForWindow());
    ASSERT_TRUE(program.WaitForLabelsShowing(home.Handle(), "按下之前"));

    TestWindow thief("按下前一刻");
    ASSERT_TRUE(thief.ShowWithoutActivating());
    ASSERT_TRUE(thief.Activate());
    ASSERT_TRUE(WaitUntil([&] { return program.TraceCount("records-held-back=1") == 1; }, 10000))
        << "the tracker did not queue the change";
    EXPECT_EQ(program.Label(标签_句柄), HandleText(home.Handle())) << "the presenter was not held back";

    HWND box = PressAndWaitForBox(program, kConfirmationCaption);
    ASSERT_NE(box, nullptr);
    std::string text;
    EXPECT_TRUE(ReadClipboardText(text));
    const ULONGLONG dismissed = NowMs();
    DismissBox(box);
    ExpectCleanEndSince(program, dismissed, "the dismissal");

    std::vector<ClipboardLine> lines;
    ASSERT_TRUE(ParseClipboardText(text, lines)) << text;
    ASSERT_EQ(lines.size(), 2u) << "the window shown, then the change seen before the press: " << text;
    EXPECT_EQ(lines[0].handle, HandleText(home.Handle()));
    EXPECT_EQ(lines[1].handle, HandleText(thief.Handle()));
    EXPECT_EQ(lines[1].title, "按下前一刻");
    EXPECT_EQ(lines[1].className, kTestWindowClass);
}
