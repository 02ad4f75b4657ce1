// What the benchmark measures and the check kit measures alike, driving the
// program from outside: the clocks, windows whose foreground is flipped, a
// witness hook, a run of brief holds of the foreground, and a round of flips
// timed to the handle label. No test framework.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "program_driver.h"

// --- Clocks ---

// Milliseconds since 1970 from the clock the program stamps its lines with
// (GetSystemTimePreciseAsFileTime where the system has it), but keeping the
// fraction the program drops.
double EpochMs();
// QueryPerformanceCounter in milliseconds: for intervals.
double MonotonicMs();
// Pumps the calling thread's messages until MonotonicMs() reaches the time.
void PumpUntil(double monotonicMs);

struct Summary {
    double p50 = 0, p90 = 0, p99 = 0, max = 0, mean = 0;
    int count = 0;
};
Summary Summarise(std::vector<double> values);  // nearest-rank percentiles

void Note(const std::string& text);  // progress, to stderr

// --- Windows whose foreground the driver flips ---

extern const char* const kFlipWindowClass;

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

// Presses the button, reads the copied lines and dismisses the box; the
// program then ends. False when any step fails.
bool CopyAndEnd(ProgramUnderTest& program, std::vector<ClipboardLine>& lines);

// --- A busy machine ---

// CPU-bound processes at above-normal priority, two per core, from
// construction to destruction, as when an installer or an updater starts
// (the moment focus is often stolen). Each is started with spinnerCommandLine
// and spins until it is killed.
class CpuLoad {
public:
    explicit CpuLoad(const std::string& spinnerCommandLine);
    int Count() const { return static_cast<int>(spinners_.size()); }

private:
    std::vector<std::unique_ptr<ChildProcess>> spinners_;  // killed as they go
};

// The spinner's body: spins until its process is killed.
[[noreturn]] void Spin();

// --- Brief holds of the foreground ---

// The witness: an out-of-context hook on a thread of its own, which notes
// the foreground and the time at each foreground or focus event. What it saw
// of a hold is what any hook could have seen at that moment on this machine.
class Witness {
public:
    struct Sight {
        HWND foreground;
        double epochMs;
    };

    Witness();
    ~Witness();
    Witness(const Witness&) = delete;
    Witness& operator=(const Witness&) = delete;

    bool Hooked() const { return ready_.load() > 0; }
    std::vector<Sight> Take();

private:
    static void CALLBACK OnEvent(HWINEVENTHOOK, DWORD, HWND, LONG, LONG, DWORD, DWORD);
    static DWORD WINAPI Run(void* parameter);

    static Witness* current_;
    DWORD threadId_ = 0;
    HANDLE thread_ = nullptr;
    std::atomic<int> ready_{0};
    std::mutex lock_;
    std::vector<Sight> sights_;
};

const double kHoldLengthsMs[] = {2, 5, 10, 20, 50};
constexpr int kHoldsPerRun = 9;  // home, thief, home, ... and a closing window: 20 lines at most
constexpr int kMinGapMs = 100;   // between holds: each falls at a random point of the program's turn
constexpr int kMaxGapMs = 150;

// A hold that stayed brief held at most twice as long as asked (or 5 ms
// over, for the shortest); a stretched one proves little.
bool StayedBrief(double lengthMs, double heldMs);

struct HoldSeen {
    double lengthMs = 0;
    HWND thief = nullptr;
    double startEpochMs = 0;
    double heldMs = 0;             // measured: the longest the thief can have held the foreground
    bool captured = false;         // the copied text has the thief's line, whole
    bool wrongRecord = false;      // the thief's handle with another class, title or path
    double detectionMs = -1;       // hold's start -> the line's time stamp
    double witnessedAfterMs = -1;  // the first event at which the witness saw the thief in front (-1: never)
    std::string events;            // the witness's events about the hold, for a note on a miss
};

struct HoldsRun {
    std::vector<HoldSeen> holds;
    int otherLines = 0;           // lines of no window of the run
    std::vector<double> callMs;   // the driver's SetForegroundWindow calls
};

// One program run: a window of this process takes the foreground for each
// length in turn and hands it back to home, kMinGapMs to kMaxGapMs apart;
// then a closing window, and the copy. afterStart runs once the program
// shows home (the benchmark sets thread priorities there). False when the
// run could not be made (noted).
bool RunHolds(const char* exe, const std::vector<double>& lengths, std::mt19937& random, Witness& witness,
              const std::function<void(const ProgramUnderTest&)>& afterStart, HoldsRun& run);

// --- Flips timed to the handle label ---

constexpr int kFlipsPerRound = 20;  // the copied text holds the last 20 changes

struct Flip {
    HWND window = nullptr;
    double flipMs = 0;   // epoch, just before SetForegroundWindow
    double callMs = 0;   // how long SetForegroundWindow took
    double labelMs = 0;  // epoch, when the label showed the window (0: never)
    long long stamp = 0; // the line's time (0: no line matched)
};

// Polls the handle label about every millisecond until it shows the window;
// the epoch time half-way between the last read that missed and the one that
// saw it, or 0 after the time-out.
double PollLabelFor(const ProgramUnderTest& program, HWND window, double sinceMs);

// One program run of up to kFlipsPerRound flips between two windows of this
// process, 120-250 ms apart; appends them to flips. False when the run could
// not be made (noted).
bool RunFlips(const char* exe, int round, int flipCount, std::mt19937 random, std::vector<Flip>& flips);
