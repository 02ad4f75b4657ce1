// Drives the program from another process, for the Wine tests (its test
// build, QorinSPY_test.exe, which writes a trace) and the benchmark (the
// product): starts it, finds its window and controls, reads its labels and
// boxes, and reads its exit code and trace.
#pragma once

#include <string>
#include <vector>

#include "desktop.h"

// The exe the Wine tests drive: the test build, QorinSPY_test.exe, unless the
// environment's QORINSPY_PROGRAM names another (QorinSPY.exe: the product as
// shipped, for the tests that need no test hook).
const char* ProgramExeUnderTest();

// True when the program under test is the product, which has no test hooks:
// a test that needs one skips itself then (GTEST_SKIP, with the reason).
bool ProductUnderTest();

class ProgramUnderTest {
public:
    explicit ProgramUnderTest(const char* exe = ProgramExeUnderTest());  // beside the driver's own exe
    ~ProgramUnderTest();

    // Starts the program; extraEnvironment as for ChildProcess::Start. With
    // hooks refused, on a desktop where the system refuses it every hook
    // (DesktopWithoutHookRights); arguments after the exe's name on its
    // command line.
    enum class Hooks { Allowed, Refused };
    bool Start(const std::string& extraEnvironment = "", Hooks hooks = Hooks::Allowed,
               const std::string& arguments = "");
    bool WaitForWindow(DWORD timeoutMs = 20000);  // its main window is visible
    bool WaitForExit(DWORD timeoutMs = 20000) { return process_.WaitForExit(timeoutMs); }
    // Waits for the end; the milliseconds from since (NowMs()) until the
    // process was seen ended, or kNeverEnded when it did not end in time.
    ULONGLONG MsToExitSince(ULONGLONG since, DWORD timeoutMs = 20000);
    DWORD ExitCode() const { return process_.ExitCode(); }
    DWORD Id() const { return process_.Id(); }
    HANDLE Handle() const { return process_.Handle(); }
    bool Running() const { return WaitForSingleObject(process_.Handle(), 0) == WAIT_TIMEOUT; }

    HWND Main() const { return main_; }
    HWND Hidden() const;        // the toolkit's message-only window
    DWORD UiThreadId() const;   // the thread that owns the window
    HWND Control(int id) const { return GetDlgItem(main_, id); }
    std::string Label(int id) const { return WindowText(Control(id)); }
    void Close() const { PostMessageA(main_, WM_CLOSE, 0, 0); }  // what the close box does

    // Waits until the four value labels show the window: handle, class, title, path.
    bool WaitForLabelsShowing(HWND window, const std::string& expectedTitle, DWORD timeoutMs = 10000) const;
    // Waits, looking every millisecond, until the handle label shows the window.
    bool WaitForHandleLabel(HWND window, DWORD timeoutMs = 5000) const;

    // Waits until the UI thread has worked through every message posted to it
    // so far: a state change posted to the button is seen once it is handled.
    bool WaitForPostedMessagesHandled(DWORD timeoutMs = 120000) const;

    // True for the test build, which has the hooks and writes the trace.
    bool HasTestHooks() const;
    // The program's threads as another process sees them: each one's name
    // (its description, where the system keeps one; else empty) and its
    // priority relative to the process's class (GetThreadPriority).
    struct Thread {
        DWORD id;
        std::string name;
        int priority;
    };
    std::vector<Thread> Threads() const;

    // Lines the program's test hooks wrote ("exit-routine", "released", ...).
    std::vector<std::string> Trace() const;
    int TraceCount(const std::string& event) const;

private:
    const char* exe_;
    ChildProcess process_;
    std::string tracePath_;
    HWND main_ = nullptr;
};

constexpr ULONGLONG kNeverEnded = ~0ull;

// Leaves no window of this process in the foreground (the foreground
// becomes none).
bool ClearForeground();

// Every end, after the close or the box's dismissal, comes within this bound.
constexpr ULONGLONG kEndBoundMs = 500;

// --- For the Wine tests (program_checks.cpp, with the test framework) ---

struct CheckOutcome;
// A shared check (checks.h) must pass; its account of what it saw otherwise.
void ExpectPasses(const CheckOutcome& outcome);

// The program ended cleanly msToExit after what was done (from: "the close",
// "the dismissal"): within kEndBoundMs, with 0, and, in the test build, its
// exit routine run once and its shared objects released (both workers came
// to rest).
void ExpectEndedCleanly(const ProgramUnderTest& program, ULONGLONG msToExit, const char* from);
// The same, waiting for the end that was asked for at since (NowMs()).
void ExpectCleanEndSince(ProgramUnderTest& program, ULONGLONG since, const char* from);

// The program still works: it follows a new window of the test into its
// labels, and a press copies the history (that window's line last) and ends
// with 0 within the bound, its exit routine run once and its data released.
void ExpectFollowsCopiesAndEnds(ProgramUnderTest& program, const std::string& title);

// Presses the button, dismisses the confirmation and expects a clean end, and
// then the copied history to be exactly the lines of these windows, oldest
// first: a window of the program's own that took the foreground even for a
// moment would have left a line.
void ExpectCopiedHistoryOf(ProgramUnderTest& program, const std::vector<HWND>& windows);

// Presses the button and waits for the box with that title; null if none came.
HWND PressAndWaitForBox(const ProgramUnderTest& program, const char* title, DWORD timeoutMs = 15000);
void DismissBox(HWND box);  // its OK


