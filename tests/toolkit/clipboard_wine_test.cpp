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
    const ClipboardResult put = PutTextOnClipboard(u"text");
    ASSERT_TRUE(WaitUntil([&] { return done.load(); }, 5000));  // answers it here at the latest
    worker.join();
    release = true;
    holder.join();
    DestroyWindow(uiWindow);

    EXPECT_EQ(put, ClipboardResult::Busy) << "a held clipboard must be reported";
    EXPECT_LT(answeredAfterMs.load(), 200u) << "the retries did not answer the other thread";
}


// Programs that paste Unicode take CF_UNICODETEXT, and get the text exactly;
// old programs take CF_TEXT, which holds what the system's own conversion
// makes of it in the ANSI code page, with a locale of that code page. Each is
// the program's own: when a program gives only one, Windows makes the other
// with the code page of the input language current at that moment.
TEST(PutTextOnClipboard, PutsTheAnsiFormItsLocaleAndTheTextItselfInThatOrder) {
    InitialiseToolkit();
    const std::u16string text = u"1|2|Notepad|记事本 — a|Ελληνικά かな 🙂\r\n";
    ASSERT_EQ(PutTextOnClipboard(text.c_str()), ClipboardResult::Copied);

    ASSERT_TRUE(OpenClipboard(nullptr));
    std::vector<UINT> formats;
    for (UINT format = 0; (format = EnumClipboardFormats(format)) != 0;) formats.push_back(format);
    CloseClipboard();
    std::string ansi;
    std::string unicode;
    LCID locale = 0;
    ASSERT_TRUE(ReadClipboardAnsi(ansi));
    ASSERT_TRUE(ReadClipboardText(unicode));
    ASSERT_TRUE(ReadClipboardLocale(locale));

    // What the system adds itself (CF_OEMTEXT) comes after the program's own.
    ASSERT_GE(formats.size(), 3u);
    EXPECT_EQ(std::vector<UINT>(formats.begin(), formats.begin() + 3),
              (std::vector<UINT>{CF_TEXT, CF_LOCALE, CF_UNICODETEXT}));
    EXPECT_EQ(unicode, Utf8(text.c_str())) << "CF_UNICODETEXT is the text, unit for unit";
    char expected[256] = {};
    WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const wchar_t*>(text.c_str()), -1, expected, sizeof expected,
                        nullptr, nullptr);
    EXPECT_EQ(ansi, std::string(expected)) << "CF_TEXT is the system's own conversion";
    char codePage[8] = {};
    GetLocaleInfoA(locale, LOCALE_IDEFAULTANSICODEPAGE, codePage, sizeof codePage);
    EXPECT_EQ(std::atoi(codePage), static_cast<int>(GetACP())) << "the locale's ANSI code page is the text's";
    if (GetACP() == 936) {
        // 记事本 — in GBK, byte for byte as the program always gave it.
        EXPECT_EQ(ansi.substr(12, 9), "\xBC\xC7\xCA\xC2\xB1\xBE \xA1\xAA");
    }
}
