// What the measurements of the benchmark driver share beside the harness of
// the Wine tests (program_driver.h, desktop.h): the clocks, the windows whose
// foreground it flips, and the result lines that scripts/bench.sh turns into
// its table.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "program_driver.h"  // the harness the Wine tests use too
#include "ui/main_window_controls.h"

// --- Clocks ---

// Milliseconds since 1970 from the clock the program stamps its lines with
// (GetSystemTimePreciseAsFileTime where the system has it), but keeping the
// fraction the program drops.
double EpochMs();
// QueryPerformanceCounter in milliseconds: for intervals.
double MonotonicMs();

// --- Waiting (waits on conditions: desktop.h) ---

// Pumps the calling thread's messages until MonotonicMs() reaches the time.
void PumpUntil(double monotonicMs);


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

// The program's exe: QorinSPY.exe, or the same tree built without the hook.
// Every start names one: the harness's own default is the tests' build,
// which the benchmark neither builds nor means to measure.
const char* const kProgramExe = "QorinSPY.exe";
const char* const kPollOnlyExe = "QorinSPY_poll_only.exe";
const char* const kConfirmationTitle = "复制完成";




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

// Presses the button, reads the copied lines and dismisses the box; the
// program then ends. False when any step fails.
bool CopyAndEnd(ProgramUnderTest& program, std::vector<ClipboardLine>& lines);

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
