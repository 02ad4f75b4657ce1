// The check kit run as a user runs it, against the product beside it: its
// first box answered with OK, its last one read and dismissed. Its report
// begins with the machine, then has a line for each check, each PASS or a
// SKIP whose reason only a real Windows can change; the report is on the
// clipboard and in a file beside the kit; nothing else is left behind.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "program_driver.h"
#include "wine_test_support.h"

namespace {

const char* const kKitTitle = "QorinSPY 检查 / QorinSPY check";

std::string ReportPath() { return ExeDirectory() + "QorinSPY-check-report.txt"; }

std::string ReadFile(const std::string& path) {
    std::ifstream file(Wide(path).c_str(), std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

bool StartsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

// A process of that exe name still running.
bool Running(const wchar_t* exe) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    bool found = false;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry)) {
        found = lstrcmpiW(entry.szExeFile, exe) == 0;
    }
    CloseHandle(snapshot);
    return found;
}

// The checks the kit must report, by the start of their names, and the only
// reasons a skip may give under Wine.
const char* const kChecks[] = {"foreground event from another process", "window at this scaling",
                               "capture of brief holds", "capture of brief holds on a busy machine", "latency",
                               "no activation", "copy", "busy clipboard",
                               "close and exit", "Store app"};
const char* const kWineSkips[] = {"Wine raises no EVENT_SYSTEM_FOREGROUND", "this system has no Store app",
                                  "Wine passes no thread priority on to Linux"};

}  // namespace

TEST(CheckKit, RunsEveryCheckAgainstTheProductAndReportsOnlyPassesAndWindowsOnlySkips) {
    ASSERT_TRUE(ClearForeground());
    DeleteFileW(Wide(ReportPath()).c_str());
    ChildProcess kit;
    const FilesAndSettings before = FilesAndSettingsNow();
    ASSERT_TRUE(kit.Start("\"" + ExeDirectory() + "QorinSPY-check.exe\""));
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (box = FindMessageBox(kit.Id(), kKitTitle)) != nullptr; }, 20000))
        << "the kit did not say what it will do";
    EXPECT_NE(MessageBoxText(box).find("三分钟"), std::string::npos) << MessageBoxText(box);
    EXPECT_NE(MessageBoxText(box).find("three minutes"), std::string::npos);
    const ULONGLONG started = NowMs();
    PostMessageA(box, WM_COMMAND, IDOK, 0);

    HWND last = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            last = FindMessageBox(kit.Id(), kKitTitle);
            return last != nullptr && last != box && MessageBoxText(last).find("passed") != std::string::npos;
        },
        240000, 100))
        << "the kit did not finish within 4 minutes";
    const ULONGLONG tookMs = NowMs() - started;
    std::printf("the kit's run took %llu s\n", tookMs / 1000);
    EXPECT_LE(tookMs, 180000u) << "the kit takes longer than the three minutes it says";

    const std::string file = ReadFile(ReportPath());
    ASSERT_TRUE(StartsWith(file, "\xEF\xBB\xBF")) << "no byte order mark: Notepad would guess the encoding";
    const std::string report = file.substr(3);
    std::printf("the kit's report:\n%s", report.c_str());
    std::string clipboard;
    ASSERT_TRUE(ReadClipboardText(clipboard));
    EXPECT_EQ(clipboard, report) << "the clipboard holds something else than the report";
    EXPECT_NE(MessageBoxText(last).find(ReportPath().substr(ReportPath().find_last_of('\\') + 1)), std::string::npos)
        << "the last box does not say where the report went: " << MessageBoxText(last);

    std::vector<std::string> lines;
    ASSERT_TRUE(SplitClipboardLines(report, lines)) << report;
    ASSERT_GE(lines.size(), 6u) << report;
    EXPECT_TRUE(StartsWith(lines[0], "QorinSPY check "));
    EXPECT_TRUE(StartsWith(lines[1], "Windows ")) << lines[1];
    EXPECT_NE(lines[1].find("under Wine"), std::string::npos) << lines[1];
    EXPECT_TRUE(StartsWith(lines[2], "ANSI code page " + std::to_string(GetACP()))) << lines[2];
    EXPECT_TRUE(StartsWith(lines[3], "monitor 1: 1024x768 at 0,0")) << lines[3];
    EXPECT_TRUE(StartsWith(lines[5], "QorinSPY.exe: ")) << lines[5];
    EXPECT_NE(lines[5].find("SHA-256 "), std::string::npos) << lines[5];
    wchar_t user[256] = L"", machine[256] = L"";
    DWORD userSize = 256, machineSize = 256;
    GetUserNameW(user, &userSize);
    GetComputerNameW(machine, &machineSize);
    EXPECT_EQ(report.find(Utf8(user)), std::string::npos) << "the report names the user";
    EXPECT_EQ(report.find(Utf8(machine)), std::string::npos) << "the report names the machine";

    for (const char* check : kChecks) {
        SCOPED_TRACE(check);
        const std::string* found = nullptr;
        for (const std::string& line : lines) {
            if (line.find(std::string(" ") + check + ": ") != std::string::npos) found = &line;
        }
        ASSERT_NE(found, nullptr) << "no line for this check:\n" << report;
        if (StartsWith(*found, "SKIP ")) {
            bool windowsOnly = false;
            for (const char* reason : kWineSkips) windowsOnly = windowsOnly || found->find(reason) != std::string::npos;
            EXPECT_TRUE(windowsOnly) << "a skip that Wine does not explain: " << *found;
        } else {
            EXPECT_TRUE(StartsWith(*found, "PASS ")) << *found;
        }
    }

    PostMessageA(last, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(kit.WaitForExit(10000));
    EXPECT_EQ(kit.ExitCode(), 0u);
    EXPECT_FALSE(Running(L"QorinSPY.exe")) << "the kit left the program running";
    EXPECT_FALSE(Running(L"QorinSPY-check.exe")) << "the kit left a helper process of its own running";
    EXPECT_EQ(Differences(before, FilesAndSettingsNow()), "new: " + ReportPath() + "\n")
        << "the kit left more than its report, or no report";
    DeleteFileW(Wide(ReportPath()).c_str());
}
