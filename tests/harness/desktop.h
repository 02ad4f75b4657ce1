// Driving the desktop from another process, for the Wine tests and the
// benchmark alike: waiting on conditions with a deadline, child processes,
// another process's windows, labels and boxes, the clipboard and the copied
// lines. No test framework: the benchmark links it too. Texts are UTF-8
// std::strings (the sources' literals), read from and given to the system as
// UTF-16, so that a title outside every code page compares exactly.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// UTF-8 and the system's UTF-16, both ways, without loss.
std::wstring Wide(const std::string& utf8);
std::string Utf8(const wchar_t* text, int length = -1);
inline std::string Utf8(const std::wstring& text) { return Utf8(text.c_str(), static_cast<int>(text.size())); }
// The program's own texts (char16_t, WCHAR's size and encoding here).
inline std::string Utf8(const char16_t* text, int length = -1) {
    return Utf8(reinterpret_cast<const wchar_t*>(text), length);
}

// Dispatches whatever is waiting in the calling thread's queue.
void PumpMessages();
// Pumps the calling thread's messages and polls about every stepMs until
// done() or the deadline; true when done.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs, DWORD stepMs = 10);

// Under Wine a thread raises focus events only when it knows of a hook, and
// it learns of hooks set since it last looked when it next receives a
// message: a thread that changes the foreground or raises events calls this
// once the program has set its hook.
void LearnOfNewHooks();

// The length of a steal, not a wait for an outcome: asleep for all but its
// last millisecond (so that the caller leaves the program's threads a core
// on a 2-core machine), then busy to the exact end.
void HoldFor(double ms);

ULONGLONG NowMs();  // a monotonic clock in milliseconds

// The running exe's path (as a program reads it for the caller's windows),
// and its directory with a trailing backslash.
std::string OwnExePath();
std::string ExeDirectory();

bool UnderWine();  // this process runs under Wine, not on Windows

// A process started by the caller; killed at the end if still running.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // commandLine as for CreateProcessA; extraEnvironment: "NAME=value" pairs
    // separated by '\n', added to the caller's own environment; processSecurity
    // as CreateProcessA's first attributes (null: the default); with
    // inheritHandles the child inherits the caller's inheritable handles.
    bool Start(const std::string& commandLine, const std::string& extraEnvironment = "",
               SECURITY_ATTRIBUTES* processSecurity = nullptr, bool inheritHandles = false);
    bool WaitForExit(DWORD timeoutMs);  // true once it has ended
    DWORD ExitCode() const;             // STILL_ACTIVE while it runs
    DWORD Id() const { return info_.dwProcessId; }
    HANDLE Handle() const { return info_.hProcess; }
    void Kill();

private:
    PROCESS_INFORMATION info_{};
};

// The caller's desktop, opened for a child process to inherit, with every
// right but the one to set hooks on it (DESKTOP_HOOKCONTROL). A child started
// with inherited handles while it is open takes it as its own desktop: there
// the system refuses SetWinEventHook (access denied), as it would on Windows
// for a program given such a desktop, and all else works as usual.
class DesktopWithoutHookRights {
public:
    DesktopWithoutHookRights();
    ~DesktopWithoutHookRights();
    DesktopWithoutHookRights(const DesktopWithoutHookRights&) = delete;
    DesktopWithoutHookRights& operator=(const DesktopWithoutHookRights&) = delete;
    bool Opened() const { return desktop_ != nullptr; }

private:
    HDESK desktop_ = nullptr;
};

// Registers a Unicode window class of this process once (a plain window with
// an arrow cursor); later calls with the same name leave it as it is.
void RegisterWindowClassOnce(const char* className, WNDPROC windowProc);

// The first visible top-level window of the process with that class and caption (null: any).
HWND FindProcessWindow(DWORD processId, const char* className, const char* caption);

// A message box (#32770) of the process with that title, its text, and the
// icon it shows (null: none).
HWND FindMessageBox(DWORD processId, const char* title);
std::string MessageBoxText(HWND box);
// (Another process's icon handle reads as no picture here: only whether
// there is one can be told.)
HICON MessageBoxIcon(HWND box);

std::string WindowText(HWND window);
std::string ClassName(HWND window);
// The decimal text of a window handle as the program shows it (signed 32 bits).
std::string HandleText(HWND window);

// The text on the clipboard as it is (CF_UNICODETEXT), in UTF-8; false when
// there is none or the clipboard cannot be opened.
bool ReadClipboardText(std::string& text);
// The clipboard's CF_TEXT bytes as they are (the system's ANSI code page).
bool ReadClipboardAnsi(std::string& bytes);
// The clipboard's CF_LOCALE.
bool ReadClipboardLocale(LCID& locale);
// Every format on the clipboard, in its order (those the system offers made
// from others included); empty when there is none or it cannot be opened.
std::vector<UINT> ClipboardFormats();
// Puts a text of the caller's on the clipboard (CF_UNICODETEXT), as the
// user's own copy from before; true when it is there.
bool WriteClipboardText(const std::string& text);

// One copied line taken apart: time|handle|class|title|path (the title may
// itself hold '|').
struct ClipboardLine {
    long long time = 0;
    std::string handle, className, title, path;
};
bool ParseLine(const std::string& line, ClipboardLine& parsed);
// Splits a clipboard text into lines; false unless every line, the last too,
// ends in CR LF and no line is empty.
bool SplitClipboardLines(const std::string& text, std::vector<std::string>& lines);
// Both: false unless every line is whole and well formed.
bool ParseClipboardText(const std::string& text, std::vector<ClipboardLine>& parsed);

// Samples the foreground every millisecond on a thread of its own, and counts
// the samples in which a window of the program held it.
class ForegroundWatch {
public:
    explicit ForegroundWatch(DWORD programId)
        : thread_([this, programId] {
              while (!stop_) {
                  HWND foreground = GetForegroundWindow();
                  DWORD owner = 0;
                  if (foreground != nullptr) GetWindowThreadProcessId(foreground, &owner);
                  if (owner == programId) ++programsSamples_;
                  Sleep(1);
              }
          }) {}
    ~ForegroundWatch() { Stop(); }
    ForegroundWatch(const ForegroundWatch&) = delete;
    ForegroundWatch& operator=(const ForegroundWatch&) = delete;

    int Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        return programsSamples_;
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<int> programsSamples_{0};
    std::thread thread_;
};
