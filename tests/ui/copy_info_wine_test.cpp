// The copy-information command end to end: the button puts the history on the
// clipboard, the confirmation box is owned by the main window, and dismissing
// it ends the program with 0. A clipboard held by another program, or one
// that refuses a format, is said on the button itself: no box, nothing that
// takes the foreground or adds a line, the program and its history kept, and
// never a part of the copy on the clipboard.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "checks.h"
#include "program_driver.h"
#include "wine_test_support.h"
#include "ui/main_window_controls.h"

namespace {

const char* const kConfirmationCaption = "复制完成";
const char* const kConfirmationText = "信息已保存到剪贴板，请粘贴发给相关技术人员。";
const char* const kButtonText = "复制信息";
const char* const kFailedNotice = "无法写入剪贴板，信息未复制，剪贴板已清空。\r\n请再按此按钮。";

// Any box the program shows.
bool AnyBoxOf(const ProgramUnderTest& program) { return FindMessageBox(program.Id(), nullptr) != nullptr; }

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
        if (!program.HasTestHooks()) return;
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

// The copy as the check kit runs it, and here also the trace of its end: by
// the command, with the window still open.
void ExpectEndedThroughTheCommand(const ProgramUnderTest& program, const char*) {
    if (!program.HasTestHooks()) return;
    EXPECT_EQ(program.TraceCount("exit-routine"), 1);
    EXPECT_EQ(program.TraceCount("released"), 1) << "a worker did not come to rest";
    EXPECT_EQ(program.TraceCount("window-still-open"), 1) << "the window was closed before the end";
}

TEST(CopyInfo, AfterTwentyTwoChangesTheClipboardHoldsTheLastTwenty) {
    ASSERT_TRUE(ClearForeground());
    ExpectPasses(CheckCopy(ProgramExeUnderTest(), ExpectEndedThroughTheCommand));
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

// A clipboard held by another program, as the check kit runs it.
TEST(CopyInfo, AHeldClipboardIsSaidOnTheButtonAndLeavesTheForegroundAndTheHistoryAlone) {
    ASSERT_TRUE(ClearForeground());
    ExpectPasses(CheckBusyClipboard(ProgramExeUnderTest(), ExpectEndedThroughTheCommand));
}

// The clipboard takes the first formats and refuses a later one (the test
// build's hook, at the first copy only). The program empties it again: no
// program can then paste a part of the copy. The button says that nothing
// was copied and that the clipboard was emptied; the next press copies all.
class PartialCopyTest : public testing::TestWithParam<int> {};

TEST_P(PartialCopyTest, AFormatRefusedLeavesTheClipboardEmptyAndSaysSoThenTheNextPressCopiesAll) {
    if (ProductUnderTest()) GTEST_SKIP() << "needs the test build's hooks";
    ASSERT_TRUE(ClearForeground());
    ProgramUnderTest program;
    ASSERT_TRUE(program.Start("QORINSPY_TEST_FAIL_CLIPBOARD_FORMAT=" + std::to_string(GetParam())));
    ASSERT_TRUE(program.WaitForWindow());
    TestWindow window("格式失败");
    ASSERT_TRUE(window.Activate());
    ASSERT_TRUE(program.WaitForLabelsShowing(window.Handle(), "格式失败"));
    ASSERT_TRUE(WriteClipboardText("用户原来复制的文字"));

    PostMessageA(program.Control(按钮1), BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return program.Label(按钮1) != kButtonText || AnyBoxOf(program); }, 15000));
    EXPECT_EQ(program.TraceCount("clipboard-format-failing"), 1) << "the format did not fail";
    EXPECT_EQ(program.Label(按钮1), kFailedNotice);
    EXPECT_FALSE(AnyBoxOf(program)) << "a box for a copy that failed";
    EXPECT_EQ(ClipboardFormats(), std::vector<UINT>()) << "a part of the copy, or of what was there, is left";

    HWND box = PressAndWaitForBox(program, kConfirmationCaption);
    ASSERT_NE(box, nullptr) << "the next press did not copy";
    EXPECT_EQ(program.Label(按钮1), kButtonText);
    const ULONGLONG dismissed = NowMs();
    DismissBox(box);
    ExpectCleanEndSince(program, dismissed, "the dismissal");
    const std::vector<UINT> formats = ClipboardFormats();
    ASSERT_GE(formats.size(), 3u);
    EXPECT_EQ(std::vector<UINT>(formats.begin(), formats.begin() + 3),
              (std::vector<UINT>{CF_TEXT, CF_LOCALE, CF_UNICODETEXT}));
    std::vector<ClipboardLine> lines;
    std::string text;
    ASSERT_TRUE(ReadClipboardText(text));
    ASSERT_TRUE(ParseClipboardText(text, lines)) << text;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].title, "格式失败");
}

INSTANTIATE_TEST_SUITE_P(Formats, PartialCopyTest, testing::Values(2, 3),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param == 2 ? std::string("Locale") : std::string("UnicodeText");
                         });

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

// A click posted to the button or to the window while the confirmation box
// is up must not run the command again inside itself: one join, one box.
TEST_F(CopyInfoTest, AClickPostedWhileItsBoxIsUpDoesNothing) {
    ActivateWindows(2, "盒子 ");
    HWND box = PressAndWaitForBox(program, kConfirmationCaption);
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
    DismissAndExpectTheEnd(box);
}

// The tracker has seen a change and the presenter has not shown it yet (the
// test build holds the presenter back after its first record): the press
// copies it all the same, after the lines shown, once each.
TEST(CopyInfoPress, AChangeSeenJustBeforeThePressIsInTheCopy) {
    if (ProductUnderTest()) GTEST_SKIP() << "needs the test build's hooks";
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
