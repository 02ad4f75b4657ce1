// What the measurements of the benchmark driver share beside the harness
// (program_driver.h, desktop.h, and measuring.h: the clocks, the windows whose
// foreground it flips, the runs of holds and flips the check kit makes too):
// the programs it measures and the result lines that scripts/bench.sh turns
// into its table.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "measuring.h"       // measured alike by the check kit
#include "program_driver.h"  // the harness the Wine tests use too
#include "ui/main_window_controls.h"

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

// --- Results ---

// One figure for the table: "R key value". Keys and texts hold no spaces
// except in text values, which run to the end of the line.
void Result(const std::string& key, double value);
void ResultText(const std::string& key, const std::string& text);
void ResultSummary(const std::string& key, const Summary& summary);  // key.p50 ... key.n
