// Brief steals: how many holds of a few milliseconds leave a line, for the
// program and for the same tree built without the focus-event hook, run by
// run in turn so that the machine's other work weighs alike on both.
//
// A hold: a window of the driver takes the foreground for d ms and the
// foreground goes back to the home window. The copied text holds the last 20
// changes, so each program run makes 9 holds (home, thief, home, ... 19
// lines), then gives the foreground to a closing window and waits until the
// label shows it: records are shown in order, so every earlier one is then
// in the history. A hold counts as captured when the copied text has the
// thief's line with its handle, class, title and path. Between holds the
// driver waits a random 100-150 ms, so each hold falls at a random point of
// the program's 50 ms turn; the poll alone then sees a hold of d ms about
// d/50 of the time.
#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "measurements.h"

namespace {

const double kHoldLengthsMs[] = {2, 5, 10, 20, 50};
constexpr int kHoldsPerRun = 9;
constexpr int kMinGapMs = 100;
constexpr int kMaxGapMs = 150;
constexpr double kTurnMs = 50.0;
const char* const kFlipClass = "QorinSPY.BenchFlip";

struct Tally {
    int holds = 0, captured = 0, wrongRecord = 0;
};

struct Subject {
    const char* name;  // in the result keys
    const char* exe;
    std::map<double, Tally> byLength;
    std::vector<double> detectionMs;  // hold's start -> the line's time stamp
    int otherLines = 0;               // lines of no window of the run
    int runs = 0;
};

struct Hold {
    double lengthMs = 0;
    HWND thief = nullptr;
    double startEpochMs = 0;
};

// One program run: up to kHoldsPerRun holds, tallied into the subject.
bool CaptureRun(Subject& subject, const std::vector<double>& lengths, std::mt19937& random,
                std::vector<double>& callMs) {
    FlipWindows windows(kHoldsPerRun + 2);  // 0 home, 1..9 thieves, the last closes the run
    const HWND home = windows.At(0);
    const HWND closing = windows.At(windows.Count() - 1);
    if (!windows.Activate(0)) Note("home did not take the foreground");
    ProgramUnderTest program(subject.exe);
    if (!program.Start() || !program.WaitForWindow() || !program.WaitForHandleLabel(home)) {
        Note(std::string(subject.exe) + " did not show home");
        return false;
    }
    LearnOfNewHooks();
    std::uniform_int_distribution<int> gap(kMinGapMs, kMaxGapMs);
    PumpUntil(MonotonicMs() + gap(random));
    std::vector<Hold> holds;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        Hold hold;
        hold.lengthMs = lengths[i];
        hold.thief = windows.At(static_cast<int>(i) + 1);
        hold.startEpochMs = EpochMs();
        SetForegroundWindow(hold.thief);
        callMs.push_back(EpochMs() - hold.startEpochMs);
        HoldFor(hold.lengthMs);
        SetForegroundWindow(home);
        holds.push_back(hold);
        PumpUntil(MonotonicMs() + gap(random));
    }
    SetForegroundWindow(closing);
    if (!program.WaitForHandleLabel(closing)) {
        Note(std::string(subject.exe) + " did not show the closing window");
        return false;
    }
    std::vector<CopiedLine> lines;
    if (!CopyAndEnd(program, lines)) return false;

    const std::string driverPath = DriverExePath();
    for (const Hold& hold : holds) {
        Tally& tally = subject.byLength[hold.lengthMs];
        ++tally.holds;
        const std::string handle = HandleText(hold.thief);
        for (const CopiedLine& line : lines) {
            if (std::to_string(line.handle) != handle) continue;
            if (line.className == kFlipClass && line.title == WindowText(hold.thief) &&
                lstrcmpiA(line.path.c_str(), driverPath.c_str()) == 0) {
                ++tally.captured;
                subject.detectionMs.push_back(static_cast<double>(line.time) - hold.startEpochMs);
            } else {
                ++tally.wrongRecord;
                Note("a wrong record: " + line.className + "|" + line.title + "|" + line.path);
            }
            break;
        }
    }
    for (const CopiedLine& line : lines) {
        bool ours = false;
        for (int i = 0; i < windows.Count() && !ours; ++i) ours = std::to_string(line.handle) == HandleText(windows.At(i));
        if (!ours) {
            ++subject.otherLines;
            Note("a line of no window of the run: " + std::to_string(line.handle) + "|" + line.className);
        }
    }
    ++subject.runs;
    return true;
}

std::string LengthKey(double ms) { return std::to_string(static_cast<int>(ms)) + "ms"; }

}  // namespace

int MeasureCapture(int holdsPerLength) {
    // Every length in one shuffled order, the same for both programs: each
    // run mixes lengths, so that a slow stretch of the machine does not fall
    // on one length only.
    std::vector<double> order;
    for (double length : kHoldLengthsMs) order.insert(order.end(), static_cast<std::size_t>(holdsPerLength), length);
    std::mt19937 random(20250114);
    std::shuffle(order.begin(), order.end(), random);

    Subject subjects[] = {{"hooked", kProgramExe, {}, {}, 0, 0}, {"poll_only", kPollOnlyExe, {}, {}, 0, 0}};
    std::vector<double> callMs;
    for (std::size_t first = 0, run = 1; first < order.size(); first += kHoldsPerRun, ++run) {
        const std::size_t last = std::min(order.size(), first + kHoldsPerRun);
        const std::vector<double> lengths(order.begin() + static_cast<std::ptrdiff_t>(first),
                                          order.begin() + static_cast<std::ptrdiff_t>(last));
        if (run % 10 == 1) Note("capture run " + std::to_string(run) + " of each");
        for (Subject& subject : subjects) {
            if (!CaptureRun(subject, lengths, random, callMs)) return 1;
        }
    }

    std::printf("CSV hold_ms,hooked_percent,poll_only_percent,design_percent\n");
    for (double length : kHoldLengthsMs) {
        const auto percent = [](const Tally& t) { return t.holds == 0 ? 0.0 : 100.0 * t.captured / t.holds; };
        for (Subject& subject : subjects) {
            const Tally& tally = subject.byLength[length];
            const std::string key = std::string("capture.") + subject.name + "." + LengthKey(length);
            Result(key + ".holds", tally.holds);
            Result(key + ".captured", tally.captured);
            Result(key + ".wrong_record", tally.wrongRecord);
            Result(key + ".percent", percent(tally));
        }
        const double design = 100.0 * std::min(1.0, length / kTurnMs);
        Result("capture.design." + LengthKey(length) + ".percent", design);
        std::printf("CSV %.0f,%.2f,%.2f,%.2f\n", length, percent(subjects[0].byLength[length]),
                    percent(subjects[1].byLength[length]), design);
    }
    for (const Subject& subject : subjects) {
        Result(std::string("capture.") + subject.name + ".runs", subject.runs);
        Result(std::string("capture.") + subject.name + ".other_lines", subject.otherLines);
        ResultSummary(std::string("capture.") + subject.name + ".detection_ms", Summarise(subject.detectionMs));
    }
    ResultSummary("capture.set_foreground_ms", Summarise(callMs));
    return 0;
}
