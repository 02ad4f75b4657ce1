// Staying power: memory, handles and objects of QorinSPY.exe as focus
// changes pile up.
//
// Growth: three windows of the driver take the foreground in turn every
// 35 ms. The tracker looks once per 50 ms turn and one or two flips have
// always passed since its last look, so with three windows every turn sees a
// new one: the program makes a record per turn, its top rate. The changes
// are counted as the handle label shows them (each record changes it).
//
// Soak: a change every 100 ms for the given minutes, the button never
// pressed, the counts every minute; at the end the button is pressed and the
// copied text must be exactly 20 well-formed lines, the last 20 changes,
// oldest first.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "measurements.h"
#include "process_counters.h"

namespace {

constexpr int kGrowthWindows = 3;
constexpr double kGrowthFlipMs = 35.0;
constexpr double kSoakFlipMs = 100.0;
constexpr int kClipboardLines = 20;
constexpr double kCsvEveryChanges = 500;

bool StartAndShow(ProgramUnderTest& program, const FlipWindows& windows) {
    windows.Activate(0);
    if (!program.Start()) {
        Note("could not start the program: is its exe beside the driver?");
        return false;
    }
    if (!program.WaitForWindow() || !program.WaitForHandleLabel(windows.At(0))) {
        Note("the program did not show the first window");
        return false;
    }
    LearnOfNewHooks();
    return true;
}

// "R <prefix>.<name> <value>" for each counter.
void ResultCounters(const std::string& prefix, const ProcessCounters& counters) {
    ResultText(prefix + ".working_set_kib", counters.workingSetKiB.Text());
    ResultText(prefix + ".private_bytes_kib", counters.privateBytesKiB.Text());
    ResultText(prefix + ".resident_private_kib", counters.residentPrivateKiB.Text());
    ResultText(prefix + ".handles", counters.handles.Text());
    ResultText(prefix + ".gdi_objects", counters.gdiObjects.Text());
    ResultText(prefix + ".user_objects", counters.userObjects.Text());
}

}  // namespace

int MeasureGrowth(int firstMark, int secondMark) {
    FlipWindows windows(kGrowthWindows);
    ProgramUnderTest program(kProgramExe);
    if (!StartAndShow(program, windows)) return 1;
    PumpUntil(MonotonicMs() + 1000);  // past start-up
    const HANDLE process = program.Handle();
    const DWORD id = program.Id();
    ResultCounters("growth.start", ReadProcessCounters(process, id));

    std::printf("CSV changes,elapsed_s,working_set_kib,resident_private_kib,handles\n");
    const double start = MonotonicMs();
    double nextFlip = start;
    int next = 1;
    int changes = 0;
    double nextCsv = 0;
    std::string shown = program.Label(标签_句柄);
    while (changes < secondMark) {
        const double now = MonotonicMs();
        if (now >= nextFlip) {
            SetForegroundWindow(windows.At(next));
            next = (next + 1) % kGrowthWindows;
            nextFlip += kGrowthFlipMs;
            if (nextFlip < now) nextFlip = now + kGrowthFlipMs;  // after a stall: no catching up
        }
        const std::string label = program.Label(标签_句柄);
        if (label != shown) {
            shown = label;
            ++changes;
            if (changes == firstMark) ResultCounters("growth.first", ReadProcessCounters(process, id));
            if (changes >= nextCsv) {
                const ProcessCounters counters = ReadProcessCounters(process, id);
                std::printf("CSV %d,%.1f,%s,%s,%s\n", changes, (now - start) / 1000.0,
                            counters.workingSetKiB.Text().c_str(), counters.residentPrivateKiB.Text().c_str(),
                            counters.handles.Text().c_str());
                nextCsv += kCsvEveryChanges;
                if (changes % 1000 == 0) Note(std::to_string(changes) + " changes");
            }
        }
        if (!program.Running()) {
            Note("the program ended during the changes");
            return 1;
        }
        PumpMessages();
        Sleep(2);
    }
    ResultCounters("growth.second", ReadProcessCounters(process, id));
    Result("growth.first_mark", firstMark);
    Result("growth.second_mark", secondMark);
    Result("growth.seconds", (MonotonicMs() - start) / 1000.0);
    program.Close();
    program.WaitForExit(5000);
    return 0;
}

int MeasureSoak(double minutes) {
    // The last change goes to a window of its own: once the label shows it,
    // every change has been shown (a label showing one of the three could
    // still be a few changes behind).
    FlipWindows windows(kGrowthWindows + 1);
    const int lastWindow = kGrowthWindows;
    ProgramUnderTest program(kProgramExe);
    if (!StartAndShow(program, windows)) return 1;
    const HANDLE process = program.Handle();
    const DWORD id = program.Id();

    struct SoakFlip {
        int window;
        double epochMs;
    };
    std::vector<SoakFlip> flips;
    const double start = MonotonicMs();
    const double end = start + minutes * 60000.0;
    double nextFlip = start + kSoakFlipMs;
    double nextMinute = start;
    int minute = 0;
    std::printf("CSV minute,changes,working_set_kib,resident_private_kib,handles\n");
    for (bool lastChange = false; !lastChange;) {
        lastChange = MonotonicMs() >= end;
        if (!lastChange && MonotonicMs() >= nextMinute) {
            const ProcessCounters counters = ReadProcessCounters(process, id);
            std::printf("CSV %d,%zu,%s,%s,%s\n", minute, flips.size(), counters.workingSetKiB.Text().c_str(),
                        counters.residentPrivateKiB.Text().c_str(), counters.handles.Text().c_str());
            ResultCounters("soak.minute" + std::to_string(minute), counters);
            Note("soak minute " + std::to_string(minute) + ": " + std::to_string(flips.size()) + " changes");
            ++minute;
            nextMinute += 60000.0;
        }
        PumpUntil(nextFlip);
        const int target = lastChange ? lastWindow : flips.empty() ? 1 : (flips.back().window + 1) % kGrowthWindows;
        flips.push_back({target, EpochMs()});
        SetForegroundWindow(windows.At(target));
        nextFlip = std::max(nextFlip + kSoakFlipMs, MonotonicMs());
        if (!program.Running()) {
            Note("the program ended during the soak");
            return 1;
        }
    }
    const ProcessCounters last = ReadProcessCounters(process, id);
    std::printf("CSV end,%zu,%s,%s,%s\n", flips.size(), last.workingSetKiB.Text().c_str(),
                last.residentPrivateKiB.Text().c_str(), last.handles.Text().c_str());
    ResultCounters("soak.end", last);
    Result("soak.minutes", minutes);
    Result("soak.changes", static_cast<double>(flips.size()));

    // The copied text: exactly the last 20 changes, oldest first.
    std::string verdict = "ok";
    if (!program.WaitForHandleLabel(windows.At(flips.back().window))) verdict = "the last change never showed";
    PumpUntil(MonotonicMs() + 150);
    HWND box = verdict == "ok" ? PressAndWaitForBox(program, kConfirmationTitle) : nullptr;
    std::string text;
    std::vector<ClipboardLine> lines;
    if (verdict == "ok" && box == nullptr) verdict = "the box 复制完成 did not come";
    if (verdict == "ok" && !ReadClipboardText(text)) verdict = "no text on the clipboard";
    if (verdict == "ok" && !ParseClipboardText(text, lines)) verdict = "a line is not well formed";
    if (verdict == "ok" && lines.size() != kClipboardLines) verdict = std::to_string(lines.size()) + " lines, not 20";
    for (int k = 0; verdict == "ok" && k < kClipboardLines; ++k) {
        const std::size_t flip = flips.size() - kClipboardLines + k;
        const ClipboardLine& line = lines[k];
        // Seen after the flip and before the next one took the foreground away
        // (allowing for the next SetForegroundWindow's own time).
        const double seenBy = (flip + 1 < flips.size() ? flips[flip + 1].epochMs : flips[flip].epochMs + 1000) + 50;
        if (line.handle != HandleText(windows.At(flips[flip].window)) ||
            line.time < static_cast<long long>(flips[flip].epochMs) - 1 || line.time > seenBy) {
            verdict = "line " + std::to_string(k + 1) + " is not change " + std::to_string(flip + 1);
        }
    }
    if (verdict != "ok") {
        // What came and what was expected, for whoever looks into it.
        for (const ClipboardLine& line : lines) {
            Note("copied: " + std::to_string(line.time) + " " + line.handle);
        }
        for (std::size_t i = flips.size() > 22 ? flips.size() - 22 : 0; i < flips.size(); ++i) {
            Note("change " + std::to_string(i + 1) + ": " + std::to_string(static_cast<long long>(flips[i].epochMs)) +
                 " " + HandleText(windows.At(flips[i].window)));
        }
    }
    if (box != nullptr) DismissBox(box);
    const bool ended = program.WaitForExit(5000);
    ResultText("soak.copied_text", verdict);
    ResultText("soak.exit_code", ended ? std::to_string(program.ExitCode()) : "still running");
    return verdict == "ok" && ended ? 0 : 1;
}
