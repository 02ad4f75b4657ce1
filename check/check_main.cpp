// QorinSPY-check.exe: the end-to-end checks of QorinSPY.exe, the released
// program beside it, on the machine where it is started, with the figures of
// its capture; the report goes to a file beside the kit and to the
// clipboard. One double-click: it says first what it will do, and starts
// only on OK. Started with --child=NAME, it is one of its own helper
// processes instead.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "check_list.h"
#include "checks.h"
#include "desktop.h"
#include "foreground_events.h"
#include "machine_report.h"
#include "program_driver.h"

namespace {

const wchar_t* const kTitle = L"QorinSPY 检查 / QorinSPY check";
const char* const kProgramExe = "QorinSPY.exe";
const char* const kReportName = "QorinSPY-check-report.txt";

const wchar_t* const kIntroduction =
    L"本检查最多用三分钟，在这台电脑上检查与它在同一文件夹中的 QorinSPY.exe。"
    L"检查期间，它会一次次夺取前台、打开和移动窗口，并写入和清空剪贴板。"
    L"请先保存您的工作，关闭剪贴板工具，检查结束前不要使用鼠标和键盘。\n\n"
    L"按“确定”开始，按“取消”退出。\n\n"
    L"This check takes at most three minutes to check QorinSPY.exe, in the same folder, on this computer. "
    L"Meanwhile it takes the foreground again and again, opens and moves windows, and writes and clears the "
    L"clipboard. Please save your work first, close any clipboard tool, and leave the mouse and keyboard alone "
    L"until it ends.\n\nOK starts it; Cancel quits.";

// Any verdict other than Pass or Fail prints as SKIP, matching the way Add counts it.
std::string Tag(Verdict verdict) {
    switch (verdict) {
    case Verdict::Pass: return "PASS";
    case Verdict::Fail: return "FAIL";
    default: return "SKIP";
    }
}

// A line of the report per check, as it ends.
struct Report {
    std::vector<std::string> lines;
    int passed = 0, failed = 0, skipped = 0;

    // This appends a line such as "FAIL copy: <seen>" and adds one to the counter for the verdict,
    // with anything but Pass or Fail counted as skipped. The three counters cover only the lines
    // Add wrote, not the header lines Run pushes directly.
    void Add(const char* name, const CheckOutcome& outcome) {
        lines.push_back(Tag(outcome.verdict) + " " + name + ": " + outcome.seen);
        (outcome.verdict == Verdict::Pass ? passed : outcome.verdict == Verdict::Fail ? failed : skipped) += 1;
    }
    std::string Text() const {
        std::string text;
        // Every line, including the last, ends with CR LF.
        for (const std::string& line : lines) text += line + "\r\n";
        return text;
    }
};

// The milliseconds are split into whole minutes and leftover seconds; for example, 135500 ms gives
// "2 min 15 s".
std::string Summary(const Report& report, ULONGLONG ms) {
    return std::to_string(report.passed) + " passed, " + std::to_string(report.failed) + " failed, " +
           std::to_string(report.skipped) + " skipped, in " + std::to_string(ms / 60000) + " min " +
           std::to_string(ms / 1000 % 60) + " s";
}

// The report beside the kit, as UTF-8 with a byte order mark for Notepad;
// where the kit's folder cannot be written, in the user's temporary folder.
std::wstring WriteReport(const std::string& text) {
    // The two folders are tried in order: the kit's own, then the temporary one. The lambda runs
    // when the list is built, so the temporary path is read even when the first folder works.
    for (const std::string& folder : {ExeDirectory(), [] {
                                          wchar_t temp[MAX_PATH];
                                          GetTempPathW(MAX_PATH, temp);
                                          return Utf8(temp);
                                      }()}) {
        const std::wstring path = Wide(folder + kReportName);
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        // If the file cannot be created here, the next folder is tried.
        if (file == INVALID_HANDLE_VALUE) continue;
        const std::string bytes = "\xEF\xBB\xBF" + text;
        DWORD written = 0;
        // A short write counts as a failure: the file is closed and the next folder is tried.
        const bool whole = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                           written == bytes.size();
        CloseHandle(file);
        if (whole) return path;
    }
    // If neither folder took the whole report, the path is empty, and Run then says it could not
    // be saved.
    return std::wstring();
}

// The report alone on the clipboard, as Unicode text (Windows makes the rest).
bool PutOnClipboard(const std::string& text) {
    const std::wstring wide = Wide(text);
    // This retries for up to 5 s because another process may hold the clipboard open; false makes
    // Run point to the file instead.
    if (!WaitUntil([] { return OpenClipboard(nullptr) != FALSE; }, 5000)) return false;
    EmptyClipboard();
    bool put = false;
    // The block holds the text plus its terminating null wide character.
    if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t))) {
        std::memcpy(GlobalLock(block), wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
        GlobalUnlock(block);
        // Once SetClipboardData succeeds, the clipboard owns the block, so it is freed only on
        // failure.
        put = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
        if (!put) GlobalFree(block);
    }
    CloseClipboard();
    return put;
}

bool ProgramBesideTheKit() {
    return GetFileAttributesW(Wide(ExeDirectory() + kProgramExe).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// This returns 2 when the program is missing, 1 on Cancel or when any check failed, and 0
// otherwise; skipped checks do not change the code.
int Run() {
    if (!ProgramBesideTheKit()) {
        MessageBoxW(nullptr,
                    L"在本程序所在的文件夹中找不到 QorinSPY.exe：请把两者放在同一文件夹中再运行。\n\n"
                    L"QorinSPY.exe is not in this program's folder: put both in one folder and start it again.",
                    kTitle, MB_OK | MB_ICONHAND);
        return 2;
    }
    if (MessageBoxW(nullptr, kIntroduction, kTitle, MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) return 1;

    // The clock starts after OK, so the summary covers the checks and not the time spent reading
    // the introduction.
    const ULONGLONG started = NowMs();
    Report report;
    report.lines.push_back("QorinSPY check " QORINSPY_CMAKE_VERSION " of QorinSPY.exe beside it");
    for (const std::string& line : MachineReport()) report.lines.push_back(line);
    report.lines.push_back(ExeReport(ExeDirectory() + kProgramExe));
    report.lines.push_back("--");
    ClearForeground();
    // Each check gets the bare exe name and adds exactly one report line.
    for (const KitCheck& check : KitChecks()) report.Add(check.name, check.run(kProgramExe));
    report.lines.push_back("--");
    report.lines.push_back(Summary(report, NowMs() - started));

    const std::string text = report.Text();
    const std::wstring path = WriteReport(text);
    // The clipboard is tried whether or not the file was written, so the message below covers all
    // four combinations.
    const bool onClipboard = PutOnClipboard(text);
    const std::wstring where =
        (path.empty() ? L"报告无法保存为文件。" : L"报告已保存在：\n" + path + L"\n") +
        (onClipboard ? L"报告也已复制到剪贴板：请把它粘贴（Ctrl+V）到邮件中，发给您的技术支持人员。\n\n"
                     : L"剪贴板被占用，报告未复制：请发送上面的文件。\n\n") +
        (path.empty() ? L"The report could not be saved as a file." : L"The report is saved at:\n" + path + L"\n") +
        (onClipboard ? L"It is on the clipboard too: paste it (Ctrl+V) into a mail to your support contact."
                     : L"The clipboard was busy and the report is not on it: send the file above.");
    // The summary is computed again here, so the time in the box can exceed the report's by the
    // time spent writing and copying.
    MessageBoxW(nullptr, (Wide(Summary(report, NowMs() - started)) + L"\n\n" + where).c_str(), kTitle,
                MB_OK | (report.failed > 0 ? MB_ICONWARNING : MB_ICONINFORMATION));
    return report.failed > 0 ? 1 : 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    const char* const child = "--child=";
    // The helper name is everything after --child=, wherever it appears; for example,
    // "--child=spin" gives "spin", while trailing arguments would become part of the name and fall
    // through to exit code 3.
    if (const char* at = std::strstr(commandLine, child)) return RunKitChild(at + std::strlen(child));
    return Run();
}
