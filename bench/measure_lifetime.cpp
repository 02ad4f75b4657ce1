// The program's life from outside: how long it takes to show its window
// (beside the bare reference window), how long it takes to end after a close
// and after the confirmation box's dismissal while the foreground flips, what
// it costs while nothing happens, and what it costs under a load of real
// changes or of spurious focus events (beside the program built without the
// hook, and the bare window under the same load: the load's own cost).
#include <windows.h>
#include <tlhelp32.h>

#include <atomic>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "measurements.h"

namespace {

constexpr double kEndFlipMs = 35.0;
constexpr DWORD kEndTimeoutMs = 5000;
constexpr DWORD kIdleSettleMs = 3000;
constexpr double kRealChangesPerSecond = 100;
constexpr double kSpuriousEventsPerSecond = 10000;

struct Subject {
    const char* name;
    const char* exe;
    const char* windowClass;
};
const Subject kSubjects[] = {
    {"program", "QorinSPY.exe", "QorinSPY"},
    {"poll_only", "QorinSPY_poll_only.exe", "QorinSPY"},
    {"floor", "bench_floor_window.exe", "QorinSPY.BenchReference"},
    {"bare", "bench_bare_window.exe", "QorinSPY.BenchReference"},
};

const Subject* FindSubject(const std::string& name) {
    for (const Subject& subject : kSubjects) {
        if (name == subject.name) return &subject;
    }
    return nullptr;
}

// Starts the subject and waits until its window is visible; the time from
// just before process creation, in ms, or -1.
double StartAndTime(const Subject& subject, ChildProcess& process, HWND& window) {
    const double start = MonotonicMs();
    if (!process.Start("\"" + ExeDirectory() + subject.exe + "\"")) return -1;
    window = nullptr;
    if (!WaitUntil([&] { return (window = FindProcessWindow(process.Id(), subject.windowClass, nullptr)) != nullptr; },
                   20000, 1)) {
        return -1;
    }
    return MonotonicMs() - start;
}

void CloseAndWait(ChildProcess& process, HWND window) {
    PostMessageA(window, WM_CLOSE, 0, 0);
    if (!process.WaitForExit(kEndTimeoutMs)) process.Kill();
}

// CPU time of every thread of the process, in ms. (GetProcessTimes on
// another process answers for the caller under Wine 8; the threads' sum is
// the kernel's figure, in its 10 ms ticks.)
double ThreadCpuMs(DWORD processId) {
    ScopedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    if (!snapshot.valid()) return -1;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    ULONGLONG total = 0;
    for (BOOL more = Thread32First(snapshot.get(), &entry); more; more = Thread32Next(snapshot.get(), &entry)) {
        if (entry.th32OwnerProcessID != processId) continue;
        ScopedHandle thread(OpenThread(THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID));
        FILETIME created, exited, kernel, user;
        if (thread.valid() && GetThreadTimes(thread.get(), &created, &exited, &kernel, &user)) {
            const auto units = [](const FILETIME& t) {
                return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
            };
            total += units(kernel) + units(user);
        }
    }
    return static_cast<double>(total) / 10000.0;
}

// Flips the foreground between three windows of its own thread every 35 ms
// until told to stop.
struct Flipper {
    std::atomic<bool> stop{false};
    static DWORD WINAPI Run(void* parameter) {
        auto* self = static_cast<Flipper*>(parameter);
        FlipWindows windows(3);
        double next = MonotonicMs();
        for (int i = 0; !self->stop.load(); i = (i + 1) % 3) {
            // A program started since the last flip has set a hook since.
            LearnOfNewHooks();
            SetForegroundWindow(windows.At(i));
            next += kEndFlipMs;
            PumpUntil(next);
        }
        return 0;
    }
};

}  // namespace

int MeasureStartup(int runs) {
    const Subject& program = *FindSubject("program");
    const Subject& bare = *FindSubject("bare");
    std::vector<double> programTimes, bareTimes;
    for (int run = 0; run <= runs; ++run) {
        // Run 0 warms Wine's caches for both and is not counted; then the
        // order alternates, so neither always starts right after the other.
        const Subject* order[2] = {&bare, &program};
        if (run % 2 == 1) std::swap(order[0], order[1]);
        for (const Subject* subject : order) {
            ChildProcess process;
            HWND window = nullptr;
            const double ms = StartAndTime(*subject, process, window);
            if (ms < 0) {
                Note(std::string(subject->name) + " did not show its window");
                return 1;
            }
            if (run > 0) (subject == &program ? programTimes : bareTimes).push_back(ms);
            CloseAndWait(process, window);
        }
    }
    ResultSummary("startup.program_ms", Summarise(programTimes));
    ResultSummary("startup.bare_ms", Summarise(bareTimes));
    return 0;
}

int MeasureEnds(int runs) {
    Flipper flipper;
    ScopedHandle thread(CreateThread(nullptr, 0, Flipper::Run, &flipper, 0, nullptr));
    std::mt19937 random(7);
    std::uniform_int_distribution<int> offset(0, 50);  // lands anywhere in the workers' turns
    std::vector<double> afterClose, afterBox;
    int wrongCodes = 0;
    int failures = 0;
    for (int run = 0; run < runs && failures == 0; ++run) {
        for (const bool viaBox : {false, true}) {
            ProgramUnderTest program(kProgramExe);
            if (!program.Start() || !program.WaitForWindow() ||
                !WaitUntil([&] { return !program.Label(标签_句柄).empty(); }, 5000, 1)) {
                Note("the program did not show a change");
                ++failures;
                break;
            }
            HWND box = viaBox ? PressAndWaitForBox(program, kConfirmationTitle) : nullptr;
            if (viaBox && box == nullptr) {
                Note("the box 复制完成 did not come");
                ++failures;
                break;
            }
            PumpUntil(MonotonicMs() + offset(random));
            const double start = MonotonicMs();
            if (viaBox) {
                DismissBox(box);
            } else {
                program.Close();
            }
            if (!program.WaitForExit(kEndTimeoutMs)) {
                Note(std::string("the program did not end within 5 s after the ") + (viaBox ? "box" : "close"));
                ++failures;
                break;
            }
            (viaBox ? afterBox : afterClose).push_back(MonotonicMs() - start);
            wrongCodes += program.ExitCode() == 0 ? 0 : 1;
        }
    }
    flipper.stop.store(true);
    WaitForSingleObject(thread.get(), 5000);
    ResultSummary("ends.after_close_ms", Summarise(afterClose));
    ResultSummary("ends.after_box_ms", Summarise(afterBox));
    Result("ends.nonzero_exit_codes", wrongCodes);
    return failures == 0 ? 0 : 1;
}

int MeasureIdle(const std::string& name, int seconds) {
    const Subject* subject = FindSubject(name);
    if (subject == nullptr) {
        Note("idle: no subject " + name);
        return 2;
    }
    ChildProcess process;
    HWND window = nullptr;
    if (StartAndTime(*subject, process, window) < 0) {
        Note(name + " did not show its window");
        return 1;
    }
    // The script finds the process now, and reads the host's counters at the
    // two marks that follow.
    std::printf("MARK started\n");
    std::fflush(stdout);
    Sleep(kIdleSettleMs);  // past start-up
    const double cpuBefore = ThreadCpuMs(process.Id());
    const double wallBefore = MonotonicMs();
    std::printf("MARK begin\n");
    std::fflush(stdout);
    Sleep(static_cast<DWORD>(seconds) * 1000);
    const double cpuAfter = ThreadCpuMs(process.Id());
    const double wall = MonotonicMs() - wallBefore;
    std::printf("MARK end\n");
    std::fflush(stdout);
    Sleep(1000);  // the script reads the host's counters before the subject ends
    Result("idle." + name + ".thread_cpu_ms", cpuAfter - cpuBefore);
    Result("idle." + name + ".wall_ms", wall);
    CloseAndWait(process, window);
    return 0;
}

namespace {

// Waits, answering the thread's messages, until MonotonicMs() reaches the
// time: one wake-up per message, not one per millisecond, so that the
// driver's own waiting weighs little on the wineserver it shares.
void QuietlyUntil(double monotonicMs) {
    for (double now = MonotonicMs(); now < monotonicMs; now = MonotonicMs()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(monotonicMs - now) + 1, QS_ALLINPUT);
        PumpMessages();
    }
}

// Raises foreground and focus events, in turn, naming a window that does not
// hold the foreground, paced to the rate: at each wake-up those due so far.
struct SpuriousEvents {
    HWND named = nullptr;
    double perSecond = 0;
    std::atomic<bool> stop{false};
    std::atomic<long long> raised{0};
    static DWORD WINAPI Run(void* parameter) {
        auto* self = static_cast<SpuriousEvents*>(parameter);
        LearnOfNewHooks();
        const double start = MonotonicMs();
        long long count = 0;
        while (!self->stop.load()) {
            const auto due = static_cast<long long>((MonotonicMs() - start) * self->perSecond / 1000.0);
            for (; count < due; ++count) {
                NotifyWinEvent(count % 2 == 0 ? EVENT_SYSTEM_FOREGROUND : EVENT_OBJECT_FOCUS, self->named,
                               OBJID_WINDOW, CHILDID_SELF);
            }
            self->raised.store(count);
            Sleep(1);
        }
        return 0;
    }
};

}  // namespace

int MeasureLoad(const std::string& name, const std::string& kind, int seconds) {
    const Subject* subject = FindSubject(name);
    if (subject == nullptr || (kind != "real" && kind != "spurious")) {
        Note("load: no subject " + name + " or no load " + kind);
        return 2;
    }
    FlipWindows windows(3);  // 0 holds the foreground at the start; 1 and 2 take it, or 1 is named
    windows.Activate(0);
    ChildProcess process;
    HWND window = nullptr;
    if (StartAndTime(*subject, process, window) < 0) {
        Note(name + " did not show its window");
        return 1;
    }
    const bool hasLabels = std::string(subject->windowClass) == "QorinSPY";
    if (hasLabels && !WaitUntil([&] { return WindowText(GetDlgItem(window, 标签_句柄)) == HandleText(windows.At(0)); },
                                10000, 1)) {
        Note(name + " did not show the window that held the foreground");
        return 1;
    }
    LearnOfNewHooks();  // the program's hook is set before its first look
    std::printf("MARK started\n");
    std::fflush(stdout);
    QuietlyUntil(MonotonicMs() + kIdleSettleMs);

    const double cpuBefore = ThreadCpuMs(process.Id());
    const double start = MonotonicMs();
    const double end = start + seconds * 1000.0;
    std::printf("MARK begin\n");
    std::fflush(stdout);
    long long stimuli = 0;
    if (kind == "real") {
        const double stepMs = 1000.0 / kRealChangesPerSecond;
        for (double next = start; next < end;) {
            SetForegroundWindow(windows.At(1 + static_cast<int>(stimuli % 2)));
            ++stimuli;
            next += stepMs;
            if (next < MonotonicMs()) next = MonotonicMs();  // after a stall: no catching up
            QuietlyUntil(next);
        }
    } else {
        SpuriousEvents events;
        events.named = windows.At(1);
        events.perSecond = kSpuriousEventsPerSecond;
        ScopedHandle thread(CreateThread(nullptr, 0, SpuriousEvents::Run, &events, 0, nullptr));
        QuietlyUntil(end);
        events.stop.store(true);
        WaitForSingleObject(thread.get(), 5000);
        stimuli = events.raised.load();
    }
    const double wall = MonotonicMs() - start;
    const double cpuAfter = ThreadCpuMs(process.Id());
    std::printf("MARK end\n");
    std::fflush(stdout);
    QuietlyUntil(MonotonicMs() + 1000);  // the script reads the host's counters before the subject ends
    const std::string key = "load." + kind + "." + name;
    Result(key + ".thread_cpu_ms", cpuAfter - cpuBefore);
    Result(key + ".wall_ms", wall);
    Result(key + ".per_second", stimuli * 1000.0 / wall);
    if (hasLabels && kind == "spurious" &&
        WindowText(GetDlgItem(window, 标签_句柄)) != HandleText(windows.At(0))) {
        Note(name + ": the label left the window that holds the foreground during spurious events");
    }
    CloseAndWait(process, window);
    return 0;
}
