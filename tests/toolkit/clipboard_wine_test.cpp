// The clipboard when another program holds it: the toolkit asks again for
// about a second, answering meanwhile what other threads send to the UI
// thread, and says so when it could not put the text there.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "toolkit/toolkit.h"
#include "wine_test_support.h"

TEST(PutTextOnClipboard, WhileTheClipboardIsHeldItAnswersOtherThreadsAndReportsFailure) {
    InitialiseToolkit();  // this thread is the UI thread; the toolkit's window opens the clipboard
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    std::thread holder([&] {
        TestWindow window("holding the clipboard");
        if (!OpenClipboard(window.Handle())) return;
        holding = true;
        while (!release) Sleep(1);
        CloseClipboard();
    });
    ASSERT_TRUE(WaitUntil([&] { return holding.load(); }, 5000));

    HWND uiWindow = CreateWindowExA(0, "STATIC", "of the UI thread", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    GetModuleHandleA(nullptr), nullptr);
    std::atomic<ULONGLONG> answeredAfterMs{0};
    std::atomic<bool> asking{false};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        while (!asking) Sleep(1);
        const ULONGLONG sent = GetTickCount64();
        char title[64];
        GetWindowTextA(uiWindow, title, sizeof title);  // sent to the UI thread
        answeredAfterMs = GetTickCount64() - sent;
        done = true;
    });
    asking = true;
    const bool put = PutTextOnClipboard("text");
    ASSERT_TRUE(WaitUntil([&] { return done.load(); }, 5000));  // answers it here at the latest
    worker.join();
    release = true;
    holder.join();
    DestroyWindow(uiWindow);

    EXPECT_FALSE(put) << "a held clipboard must be reported";
    EXPECT_LT(answeredAfterMs.load(), 200u) << "the retries did not answer the other thread";
}


// Programs that paste Unicode take CF_UNICODETEXT; when a program gives only
// CF_TEXT, Windows makes it with the code page of the input language current
// at that moment, which garbles GBK text under an English keyboard. So the
// toolkit puts, in this order, the text, its locale and its Unicode form.
TEST(PutTextOnClipboard, PutsTheTextItsLocaleAndItsUnicodeFormInThatOrder) {
    InitialiseToolkit();
    const std::string text = "1|2|Notepad|\xBC\xC7\xCA\xC2\xB1\xBE \xA1\xAA a\r\n";  // 记事本 —, in GBK
    ASSERT_TRUE(PutTextOnClipboard(text.c_str()));

    ASSERT_TRUE(OpenClipboard(nullptr));
    std::vector<UINT> formats;
    for (UINT format = 0; (format = EnumClipboardFormats(format)) != 0;) formats.push_back(format);
    std::string ansi;
    std::wstring unicode;
    DWORD locale = 0;
    if (HANDLE data = GetClipboardData(CF_TEXT)) ansi = static_cast<const char*>(GlobalLock(data)), GlobalUnlock(data);
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        unicode = static_cast<const wchar_t*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    if (HANDLE data = GetClipboardData(CF_LOCALE)) locale = *static_cast<const DWORD*>(GlobalLock(data)), GlobalUnlock(data);
    CloseClipboard();

    // What the system adds itself (CF_OEMTEXT) comes after the program's own.
    ASSERT_GE(formats.size(), 3u);
    EXPECT_EQ(std::vector<UINT>(formats.begin(), formats.begin() + 3),
              (std::vector<UINT>{CF_TEXT, CF_LOCALE, CF_UNICODETEXT}));
    EXPECT_EQ(ansi, text) << "CF_TEXT byte for byte";
    char codePage[8] = {};
    GetLocaleInfoA(locale, LOCALE_IDEFAULTANSICODEPAGE, codePage, sizeof codePage);
    EXPECT_EQ(std::atoi(codePage), static_cast<int>(GetACP())) << "the locale's ANSI code page is the text's";
    wchar_t expected[128] = {};
    MultiByteToWideChar(GetACP(), 0, text.c_str(), -1, expected, 128);
    EXPECT_EQ(unicode, std::wstring(expected)) << "the Unicode form is the text read in the ANSI code page";
    EXPECT_EQ(unicode.substr(12, 3), L"\u8BB0\u4E8B\u672C");
}
