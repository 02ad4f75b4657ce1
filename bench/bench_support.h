// What the measurements of the benchmark driver share: the clocks, the
// programs it starts, the windows whose foreground it flips, reading another
// process's labels, boxes and the clipboard, and the result lines that
// scripts/bench.sh turns into its table.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// --- Clocks ---

// Milliseconds since 1970 from GetSystemTimeAsFileTime, the clock the program
// stamps its lines with, but keeping the fraction the program drops.
double EpochMs();
// QueryPerformanceCounter in milliseconds: for intervals.
double MonotonicMs();

// --- Waiting ---

void PumpMessages();
// Pumps and polls every stepMs until done() or the time-out; true when done.
bool WaitFor(const std::function<bool()>& done, DWORD timeoutMs, DWORD stepMs = 1);
// Pumps the calling thread's messages until MonotonicMs() reaches the time.
void PumpUntil(double monotonicMs);

// Under Wine a thread raises focus events only when it knows of a hook, and
// it learns of hooks set since it last looked when it next receives a
// message: after the program has set its hook, every thread of the driver
// that changes the foreground or raises events calls this once.
void LearnOfNewHooks();

// Keeps the calling thread for ms milliseconds: a hold's length, the
// stimulus. Asleep for all but the last millisecond (a spinning driver would
// starve the program's threads on a 2-core machine), then busy to the end.
void HoldFor(double ms);

// An OS handle closed when it goes out of scope (null and
// INVALID_HANDLE_VALUE hold nothing).
class ScopedHandle {
public:
    explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
    ~ScopedHandle() {
        if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

// --- Programs ---

std::string BinDirectory();  // the driver's own folder, trailing backslash
std::string DriverExePath();
// The program's exe: QorinSPY.exe, or the same tree built without the hook.
const char* const kProgramExe = "QorinSPY.exe";
const char* const kPollOnlyExe = "QorinSPY_poll_only.exe";

// A process the driver started; killed at destruction if it still runs.
class Process {
public:
    Process() = default;
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool Start(const std::string& exePath);
    DWORD Id() const { return info_.dwProcessId; }
    HANDLE Handle() const { return info_.hProcess; }
    bool Ended(DWORD timeoutMs = 0) const;  // waits on the process handle
    DWORD ExitCode() const;
    void Kill();

private:
    PROCESS_INFORMATION info_{};
};

// The first visible top-level window of the process with that class and caption (null: any).
HWND FindProcessWindow(DWORD processId, const char* className, const char* caption);
std::string WindowText(HWND window);
// The decimal text of a handle as the program shows it (signed 32 bits).
std::string HandleText(HWND window);

// QorinSPY.exe driven from outside, as its user would, through its window.
class ProgramUnderTest {
public:
    explicit ProgramUnderTest(const char* exe = kProgramExe) : exe_(exe) {}
    bool Start();
    bool WaitForWindow(DWORD timeoutMs = 20000);
    HWND Main() const { return main_; }
    std::string HandleLabel() const;  // the value next to "窗口句柄："
    HWND HandleLabelWindow() const { return handleLabel_; }
    bool WaitForHandleLabel(HWND window, DWORD timeoutMs = 5000) const;
    // Presses 复制信息 and waits for the box "复制完成"; null when it did not come.
    HWND PressAndWaitForBox(DWORD timeoutMs = 15000) const;
    static void DismissBox(HWND box);
    void Close() const;  // what the close box does
    Process& process() { return process_; }
    const Process& process() const { return process_; }

private:
    const char* exe_;
    Process process_;
    HWND main_ = nullptr;
    HWND handleLabel_ = nullptr;
};

// --- Windows whose foreground the driver flips ---

// Plain top-level windows of the calling thread, shown without activation.
class FlipWindows {
public:
    explicit FlipWindows(int count);
    ~FlipWindows();
    FlipWindows(const FlipWindows&) = delete;
    FlipWindows& operator=(const FlipWindows&) = delete;

    int Count() const { return static_cast<int>(windows_.size()); }
    HWND At(int i) const { return windows_[static_cast<std::size_t>(i)]; }
    // Brings window i to the foreground; true when it holds it on return.
    bool Activate(int i) const;

private:
    std::vector<HWND> windows_;
};

// --- The copied text ---

bool ReadClipboardText(std::string& text);

struct CopiedLine {
    long long time = 0;
    long long handle = 0;
    std::string className, title, path;
};
// Splits and parses the copied text: true only when every line ends in CR LF
// and has the five fields with a numeric time and handle.
bool ParseCopiedText(const std::string& text, std::vector<CopiedLine>& lines);
// Presses the button, reads the copied lines and dismisses the box; the
// program then ends. False when any step fails.
bool CopyAndEnd(ProgramUnderTest& program, std::vector<CopiedLine>& lines);

// --- Results ---

struct Summary {
    double p50 = 0, p90 = 0, p99 = 0, max = 0, mean = 0;
    int count = 0;
};
Summary Summarise(std::vector<double> values);  // nearest-rank percentiles

// One figure for the table: "R key value". Keys and texts hold no spaces
// except in text values, which run to the end of the line.
void Result(const std::string& key, double value);
void ResultText(const std::string& key, const std::string& text);
void ResultSummary(const std::string& key, const Summary& summary);  // key.p50 ... key.n
void Note(const std::string& text);  // progress, to stderr
