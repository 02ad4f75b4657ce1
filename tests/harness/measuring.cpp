/*
 * Implements the benchmark's measuring kit: two clocks, percentile summaries, throwaway top-level
 * windows, a CPU load, a witness hook and the two kinds of program run. Both RunHolds and RunFlips
 * follow one path: make FlipWindows, start the program, wait until its handle label shows a known
 * window, then call SetForegroundWindow on a schedule and finish with CopyAndEnd. The copied lines
 * are then matched to the driver's windows by their decimal handle text. The Witness shares its
 * sights with the caller under a mutex, and its callback reaches it through a static pointer, so
 * one Witness should exist at a time. It must be hooked before a run starts, and LearnOfNewHooks
 * is called only after the program is up.
 */
#include "measuring.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ui/main_window_controls.h"

// RunHolds compares a copied line's class with this name to tell a whole record from a wrong one.
const char* const kFlipWindowClass = "QorinSPY.BenchFlip";

namespace {

// The windows need no behaviour of their own; they only have to be able to take the foreground.
LRESULT CALLBACK FlipWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

// PollLabelFor gives up once this much epoch time has passed since the flip, and reports 0.
constexpr DWORD kLabelTimeoutMs = 2000;
constexpr int kMinIntervalMs = 120;  // between flips
constexpr int kMaxIntervalMs = 250;

}  // namespace

// FILETIME counts 100 ns units since 1601; subtracting the 1601 to 1970 offset and dividing by
// 10000 gives milliseconds with the fraction kept, so an offset of 15000 units reads as 1.5 ms.
double EpochMs() {
    // The program's clock: the precise one where the system has it.
    using PreciseClock = VOID WINAPI(LPFILETIME);
    // The lookup runs once; where the export is missing, the coarser GetSystemTimeAsFileTime is
    // used.
    static auto* const precise = reinterpret_cast<PreciseClock*>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetSystemTimePreciseAsFileTime")));
    FILETIME now;
    if (precise != nullptr) {
        precise(&now);
    } else {
        GetSystemTimeAsFileTime(&now);
    }
    const ULONGLONG units = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return static_cast<double>(units - 116444736000000000ULL) / 10000.0;
}

double MonotonicMs() {
    // The counter's frequency is read once and cached for every later call.
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * 1000.0 / frequency;
}

// Sleeps about 1 ms between pumps, so it may overshoot by a scheduler tick; a time already past
// returns at once without pumping.
void PumpUntil(double monotonicMs) {
    while (MonotonicMs() < monotonicMs) {
        PumpMessages();
        Sleep(1);
    }
}

// Nearest rank: for n sorted values, percentile p is element ceil(p·n), clamped to 1..n, counting
// from 1. With n = 10, p50 is values[4] and p99 is ceil(9.9) = 10, so values[9]; with n = 1 every
// rank is the single value. An empty input leaves every field 0.
Summary Summarise(std::vector<double> values) {
    Summary summary;
    summary.count = static_cast<int>(values.size());
    if (values.empty()) return summary;
    std::sort(values.begin(), values.end());
    const auto rank = [&](double p) {
        const std::size_t i = static_cast<std::size_t>(std::ceil(p * values.size()));
        return values[std::min(values.size(), std::max<std::size_t>(i, 1)) - 1];
    };
    summary.p50 = rank(0.50);
    summary.p90 = rank(0.90);
    summary.p99 = rank(0.99);
    summary.max = values.back();
    double sum = 0;
    for (double v : values) sum += v;
    summary.mean = sum / values.size();
    return summary;
}

void Note(const std::string& text) {
    std::fprintf(stderr, "  %s\n", text.c_str());
    std::fflush(stderr);
}

// The windows cascade 12 px apart and wrap after 20, so any count stays on screen. They are shown
// without activation, so that creating them leaves the foreground where it was. Titles are "bench
// window 1" onward, and RunHolds later compares them with the copied lines.
FlipWindows::FlipWindows(int count) {
    RegisterWindowClassOnce(kFlipWindowClass, FlipWindowProc);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    for (int i = 0; i < count; ++i) {
        const std::string title = "bench window " + std::to_string(i + 1);
        HWND window = CreateWindowExW(0, Wide(kFlipWindowClass).c_str(), Wide(title).c_str(), WS_OVERLAPPEDWINDOW,
                                      10 + (i % 20) * 12, 10 + (i % 20) * 12, 240, 120, nullptr, nullptr, instance,
                                      nullptr);
        ShowWindow(window, SW_SHOWNOACTIVATE);
        windows_.push_back(window);
    }
    // Lets the new windows handle their creation and show messages before the caller flips them.
    PumpMessages();
}

FlipWindows::~FlipWindows() {
    for (HWND window : windows_) DestroyWindow(window);
}

// The result is read right after the call, so a foreground change the system makes later does not
// count.
bool FlipWindows::Activate(int i) const {
    SetForegroundWindow(At(i));
    return GetForegroundWindow() == At(i);
}

// The clipboard is read while the box is still open and before the program ends. The box is
// dismissed and the exit awaited (up to 5 s) whether or not the read succeeded.
bool CopyAndEnd(ProgramUnderTest& program, std::vector<ClipboardLine>& lines) {
    HWND box = PressAndWaitForBox(program, "复制完成");
    if (box == nullptr) {
        Note("the box 复制完成 did not come");
        return false;
    }
    std::string text;
    const bool read = ReadClipboardText(text) && ParseClipboardText(text, lines);
    DismissBox(box);
    program.WaitForExit(5000);
    if (!read) Note("the copied text could not be read or parsed");
    return read;
}

// --- A busy machine ---

CpuLoad::CpuLoad(const std::string& spinnerCommandLine) {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    // Two spinners per logical processor; one that fails to start or take its priority is noted
    // and still kept in the list.
    const int count = 2 * static_cast<int>(system.dwNumberOfProcessors);
    for (int i = 0; i < count; ++i) {
        spinners_.push_back(std::make_unique<ChildProcess>());
        if (!spinners_.back()->Start(spinnerCommandLine) ||
            !SetPriorityClass(spinners_.back()->Handle(), ABOVE_NORMAL_PRIORITY_CLASS)) {
            Note("a CPU-bound process did not start at above-normal priority");
        }
    }
}

void Spin() {
    // The volatile counter keeps the compiler from removing the endless loop.
    volatile unsigned long long turns = 0;
    for (;;) turns = turns + 1;
}

// --- The witness ---

Witness* Witness::current_ = nullptr;

// The thread starts at once. The wait ends when ready_ becomes non-zero (1: hooked, -1: no hook
// set) or after 5 s; only the time-out is noted, and Hooked() tells the rest.
Witness::Witness() : thread_(CreateThread(nullptr, 0, Run, this, 0, &threadId_)) {
    if (!WaitUntil([this] { return ready_.load() != 0; }, 5000, 1)) Note("the witness did not set its hook");
}

Witness::~Witness() {
    // WM_QUIT ends the thread's GetMessage loop, and the thread then removes its own hooks before
    // it exits.
    PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
    if (thread_ != nullptr) {
        WaitForSingleObject(thread_, 5000);
        CloseHandle(thread_);
    }
}

// Swapping empties the store, so each sight is handed out once.
std::vector<Witness::Sight> Witness::Take() {
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<Sight> taken;
    taken.swap(sights_);
    return taken;
}

// Records the foreground at the moment the callback runs, not the event's window. It reaches the
// instance through current_, so only the latest Witness's store receives sights.
void CALLBACK Witness::OnEvent(HWINEVENTHOOK, DWORD, HWND, LONG, LONG, DWORD, DWORD) {
    const HWND foreground = GetForegroundWindow();
    const double now = EpochMs();
    std::lock_guard<std::mutex> hold(current_->lock_);
    current_->sights_.push_back({foreground, now});
}

DWORD WINAPI Witness::Run(void* parameter) {
    auto* self = static_cast<Witness*>(parameter);
    current_ = self;
    // Out-of-context hooks for every process and thread; their callbacks are delivered on this
    // thread while it pumps messages below.
    const HWINEVENTHOOK hooks[] = {
        SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr, OnEvent, 0, 0,
                        WINEVENT_OUTOFCONTEXT),
        SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr, OnEvent, 0, 0, WINEVENT_OUTOFCONTEXT)};
    // One hook of the two is enough for the witness to count as hooked.
    self->ready_.store(hooks[0] != nullptr || hooks[1] != nullptr ? 1 : -1);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    for (HWINEVENTHOOK hook : hooks) {
        if (hook != nullptr) UnhookWinEvent(hook);
    }
    return 0;
}

// --- Brief holds ---

bool StayedBrief(double lengthMs, double heldMs) { return heldMs <= std::max(2 * lengthMs, lengthMs + 5); }

bool RunHolds(const char* exe, const std::vector<double>& lengths, std::mt19937& random, Witness& witness,
              const std::function<void(const ProgramUnderTest&)>& afterStart, HoldsRun& run) {
    // Window 0 is home, 1 to kHoldsPerRun are the thieves and the last one closes the run; so
    // lengths may hold at most kHoldsPerRun entries, or a thief index would reach the closing
    // window or beyond.
    FlipWindows windows(kHoldsPerRun + 2);  // 0 home, 1..9 thieves, the last closes the run
    const HWND home = windows.At(0);
    const HWND closing = windows.At(windows.Count() - 1);
    if (!windows.Activate(0)) Note("home did not take the foreground");
    ProgramUnderTest program(exe);
    if (!program.Start() || !program.WaitForWindow() || !program.WaitForHandleLabel(home)) {
        Note(std::string(exe) + " did not show home");
        return false;
    }
    if (afterStart) afterStart(program);
    // Under Wine a thread raises events only for the hooks it knows of.
    LearnOfNewHooks();
    std::uniform_int_distribution<int> gap(kMinGapMs, kMaxGapMs);
    PumpUntil(MonotonicMs() + gap(random));
    std::vector<HoldSeen> holds;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        HoldSeen hold;
        hold.lengthMs = lengths[i];
        hold.thief = windows.At(static_cast<int>(i) + 1);
        // heldMs runs from before the steal to after the hand-back, an upper bound on the thief's
        // time in front.
        const double start = MonotonicMs();
        hold.startEpochMs = EpochMs();
        SetForegroundWindow(hold.thief);
        run.callMs.push_back(EpochMs() - hold.startEpochMs);
        HoldFor(hold.lengthMs);
        SetForegroundWindow(home);
        hold.heldMs = MonotonicMs() - start;
        holds.push_back(hold);
        PumpUntil(MonotonicMs() + gap(random));
    }
    // A closing label proves the program has caught up past every hold before the copy is asked
    // for.
    SetForegroundWindow(closing);
    if (!program.WaitForHandleLabel(closing)) {
        Note(std::string(exe) + " did not show the closing window");
        return false;
    }
    std::vector<ClipboardLine> lines;
    if (!CopyAndEnd(program, lines)) return false;
    const std::vector<Witness::Sight> sights = witness.Take();

    const std::string driverPath = OwnExePath();
    for (HoldSeen& hold : holds) {
        // What the witness saw of this hold: the first event at which the
        // thief held the foreground, before the next hold could begin; and
        // every event about it, for a note on a miss.
        for (const Witness::Sight& sight : sights) {
            // Each hold owns events from 5 ms before its start up to its length plus the shortest
            // gap. A 10 ms hold starting at 1000 owns sights from 995 up to 1120, before the next
            // hold can begin.
            const bool during = sight.epochMs >= hold.startEpochMs - 5 &&
                                sight.epochMs < hold.startEpochMs + hold.lengthMs + kMinGapMs;
            if (!during) continue;
            // Only the first thief sighting at or after the start counts; earlier sightings only
            // go into the notes.
            if (hold.witnessedAfterMs < 0 && sight.foreground == hold.thief && sight.epochMs >= hold.startEpochMs) {
                hold.witnessedAfterMs = sight.epochMs - hold.startEpochMs;
            }
            char text[80];
            std::snprintf(text, sizeof text, "; event at %+.1f ms, foreground %s", sight.epochMs - hold.startEpochMs,
                          sight.foreground == hold.thief ? "thief" : sight.foreground == home ? "home" : "other");
            hold.events += text;
        }
        const std::string handle = HandleText(hold.thief);
        // The first line carrying the thief's handle decides the verdict: a whole record counts as
        // captured, anything else as a wrong record.
        for (const ClipboardLine& line : lines) {
            if (line.handle != handle) continue;
            if (line.className == kFlipWindowClass && line.title == WindowText(hold.thief) &&
                lstrcmpiA(line.path.c_str(), driverPath.c_str()) == 0) {
                hold.captured = true;
                hold.detectionMs = static_cast<double>(line.time) - hold.startEpochMs;
            } else {
                hold.wrongRecord = true;
                Note("a wrong record: " + line.className + "|" + line.title + "|" + line.path);
            }
            break;
        }
    }
    for (const ClipboardLine& line : lines) {
        bool ours = false;
        // A line counts as the run's own when its handle matches any window, home and the closing
        // one included.
        for (int i = 0; i < windows.Count() && !ours; ++i) ours = line.handle == HandleText(windows.At(i));
        if (!ours) {
            ++run.otherLines;
            Note("a line of no window of the run: " + line.handle + "|" + line.className);
        }
    }
    run.holds.insert(run.holds.end(), holds.begin(), holds.end());
    return true;
}

// --- Flips ---

double PollLabelFor(const ProgramUnderTest& program, HWND window, double sinceMs) {
    // The label is compared as text with the window's signed decimal handle.
    const std::string expected = HandleText(window);
    double previousRead = sinceMs;
    for (;;) {
        const bool shown = program.Label(标签_句柄) == expected;
        const double now = EpochMs();
        // The change happened between the last missed read and this one, so their midpoint is
        // taken: reads at 1003 and 1005 give 1004. On the first read the missed time is the flip
        // itself.
        if (shown) return (previousRead + now) / 2.0;
        if (now - sinceMs > kLabelTimeoutMs) return 0;
        previousRead = now;
        PumpMessages();
        Sleep(1);
    }
}

// The generator is taken by value, so the caller's generator is not advanced by a round.
bool RunFlips(const char* exe, int round, int flipCount, std::mt19937 random, std::vector<Flip>& flips) {
    FlipWindows windows(2);
    if (!windows.Activate(0)) Note("the first window did not take the foreground");
    ProgramUnderTest program(exe);
    if (!program.Start() || !program.WaitForWindow() || !program.WaitForHandleLabel(windows.At(0))) {
        Note("round " + std::to_string(round) + ": " + exe + " did not show the first window");
        return false;
    }
    LearnOfNewHooks();
    std::uniform_int_distribution<int> interval(kMinIntervalMs, kMaxIntervalMs);
    double nextFlip = MonotonicMs() + interval(random);
    std::vector<Flip> roundFlips;
    for (int i = 0; i < flipCount; ++i) {
        PumpUntil(nextFlip);
        Flip flip;
        // Flip 0 goes to window 1, since window 0 already holds the foreground, and later flips
        // alternate.
        flip.window = windows.At((i + 1) % 2);
        const double started = MonotonicMs();
        flip.flipMs = EpochMs();
        SetForegroundWindow(flip.window);
        flip.callMs = EpochMs() - flip.flipMs;
        flip.labelMs = PollLabelFor(program, flip.window, flip.flipMs);
        roundFlips.push_back(flip);
        // The next flip at its time, or at once if the label came later still.
        nextFlip = std::max(started + interval(random), MonotonicMs());
    }
    PumpUntil(MonotonicMs() + 150);  // the last line is logged in the turn that shows it

    std::vector<ClipboardLine> lines;
    const bool copied = CopyAndEnd(program, lines);
    // The last lines are the round's flips, in order: match them from the end.
    int matched = 0;
    // With fewer lines than flips nothing is matched; a line whose handle differs leaves that
    // flip's stamp at 0. A round with misses is still appended and returns true.
    if (copied && lines.size() >= roundFlips.size()) {
        const std::size_t first = lines.size() - roundFlips.size();
        for (std::size_t i = 0; i < roundFlips.size(); ++i) {
            const ClipboardLine& line = lines[first + i];
            if (line.handle == HandleText(roundFlips[i].window)) {
                roundFlips[i].stamp = line.time;
                ++matched;
            }
        }
    }
    if (matched != flipCount) {
        Note("round " + std::to_string(round) + " of " + exe + ": " + std::to_string(matched) + " of " +
             std::to_string(flipCount) + " flips matched a copied line");
    }
    flips.insert(flips.end(), roundFlips.begin(), roundFlips.end());
    return true;
}
