// The program on a system of any language: this test runs once under each
// ANSI code page of the build's table (the locale it is started under, which
// the program it starts takes too), and once with an English user locale on
// a Chinese system. Whatever the code page, the window, its notice on the
// button and its boxes read in Chinese, a title outside the code page shows exactly,
// and a press puts the exact text as CF_UNICODETEXT, the system's own
// conversion of it as CF_TEXT and a locale of that code page as CF_LOCALE.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checks.h"
#include "program_driver.h"
#include "ui/main_window_controls.h"
#include "wine_test_support.h"

namespace {

// A title in GBK as the program always copied it.
const char* const kChineseTitle = "记事本 - 测试";
const char* const kChineseTitleInGbk = "\xBC\xC7\xCA\xC2\xB1\xBE - \xB2\xE2\xCA\xD4";

// What the system's own conversion makes of a UTF-8 text in its ANSI code page.
std::string InAnsiCodePage(const std::string& utf8) {
    const std::wstring wide = Wide(utf8);
    const int bytes = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, &ansi[0], bytes, nullptr, nullptr);
    ansi.pop_back();  // the zero
    return ansi;
}

class CodePageTest : public testing::Test {
protected:
    void SetUp() override {
        std::printf("ANSI code page %u, user locale %04lx, system locale %04lx\n", GetACP(),
                    static_cast<unsigned long>(GetUserDefaultLCID()), static_cast<unsigned long>(GetSystemDefaultLCID()));
        ASSERT_TRUE(ClearForeground());
    }
    ProgramUnderTest program;
};

}  // namespace

TEST_F(CodePageTest, TheWindowReadsInChineseWhateverTheCodePage) {
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.WaitForWindow());
    EXPECT_EQ(WindowText(program.Main()), " Qorin - 焦点窗口跟踪检测");
    EXPECT_EQ(program.Label(标签1), "窗口句柄：");
    EXPECT_EQ(program.Label(标签4), "窗体类名：");
    EXPECT_EQ(program.Label(标签2), "窗口名称：");
    EXPECT_EQ(program.Label(标签3), "程序路径：");
    EXPECT_EQ(program.Label(按钮1), "复制信息");
    EXPECT_TRUE(IsWindowUnicode(program.Main())) << "an ANSI window passes its texts through the code page";
}

// The check kit runs the same check on a real Windows.
TEST_F(CodePageTest, ATitleOutsideTheCodePageShowsAndIsCopiedExactly) { ExpectPasses(CheckCopy(ProgramExeUnderTest())); }

TEST_F(CodePageTest, OnAChineseSystemALineGbkHoldsIsCopiedByteForByteAsEver) {
    if (GetACP() != 936) GTEST_SKIP() << "a check of code page 936";
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.WaitForWindow());
    TestWindow chinese(kChineseTitle);
    ASSERT_TRUE(chinese.Activate());
    ASSERT_TRUE(program.WaitForLabelsShowing(chinese.Handle(), kChineseTitle));
    HWND box = PressAndWaitForBox(program, "复制完成");
    ASSERT_NE(box, nullptr);
    const ULONGLONG dismissed = NowMs();
    DismissBox(box);
    ExpectCleanEndSince(program, dismissed, "the dismissal");

    std::string unicode;
    std::string ansi;
    ASSERT_TRUE(ReadClipboardText(unicode));
    ASSERT_TRUE(ReadClipboardAnsi(ansi));
    std::vector<ClipboardLine> lines;
    ASSERT_TRUE(ParseClipboardText(unicode, lines)) << unicode;
    ASSERT_EQ(lines.size(), 1u) << unicode;
    const std::string expected = std::to_string(lines[0].time) + "|" + lines[0].handle + "|" + kTestWindowClass + "|" +
                                 kChineseTitleInGbk + "|" + InAnsiCodePage(lines[0].path) + "\r\n";
    EXPECT_EQ(ansi, expected) << "a title GBK holds is copied byte for byte as ever";
}

TEST_F(CodePageTest, TheNoticeAndTheBoxesReadInChinese) {
    // A clipboard held by another program: the button says so.
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.WaitForWindow());
    TestWindow holder("holding the clipboard");
    ASSERT_TRUE(OpenClipboard(holder.Handle()));
    PostMessageA(program.Control(按钮1), BM_CLICK, 0, 0);
    const bool handled = program.WaitForPostedMessagesHandled(20000);
    CloseClipboard();
    ASSERT_TRUE(handled);
    EXPECT_EQ(program.Label(按钮1), "剪贴板正被其他程序占用，信息未复制。\r\n请稍后再按此按钮。");
    program.Close();
    ExpectCleanEndSince(program, NowMs(), "the close");
}

TEST_F(CodePageTest, TheFatalErrorBoxReadsInChinese) {
    if (ProductUnderTest()) GTEST_SKIP() << "needs the test build's hooks";
    ProgramUnderTest failing;
    ASSERT_TRUE(failing.Start("QORINSPY_TEST_FAIL_LOAD=1"));
    HWND fatalBox = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (fatalBox = FindMessageBox(failing.Id(), "错误")) != nullptr; }, 15000));
    EXPECT_EQ(MessageBoxText(fatalBox), "运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n");
    DismissBox(fatalBox);
    ASSERT_TRUE(failing.WaitForExit());
    EXPECT_EQ(failing.ExitCode(), 0xFFFFFFFFu);
}
