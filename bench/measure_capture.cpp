// Brief steals: how many holds of a few milliseconds leave a line, for the
// program and for the same tree built without the focus-event hook, run by
// run in turn so that the machine's other work weighs alike on both; and for
// the program again on a busy machine, in the same turn of runs.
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
//
// The busy machine: CPU-bound processes, two per core, at above-normal
// priority, as when an installer or an updater starts (the moment focus is
// often stolen). There the thief's own thread may be kept from handing the
// foreground back, so each hold's length is measured: from just before the
// thief's SetForegroundWindow to the return of home's, the longest the thief
// can have held it. A hold that stayed brief held at most twice as long as
// asked (or 5 ms over, for the shortest); a stretched one proves little.
//
// Beside them, a witness: a hook of the driver's own, on a thread that does
// nothing else, notes the foreground at each event. What it saw of a hold is
// what any hook could have seen at that moment on this machine; a hold the
// program missed and the witness saw points at the program, one both missed
// at the machine.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "measurements.h"

namespace {

constexpr double kTurnMs = 50.0;

struct Tally {
    int holds = 0, captured = 0, wrongRecord = 0;
    int brief = 0, briefCaptured = 0;  // the holds that stayed brief
    std::vector<double> heldMs;        // each hold's measured length

    void Count(double lengthMs, double held, bool seen) {
        ++holds;
        captured += seen ? 1 : 0;
        heldMs.push_back(held);
        if (!StayedBrief(lengthMs, held)) return;
        ++brief;
        briefCaptured += seen ? 1 : 0;
    }
};

struct Subject {
    Subject(const char* subjectName, const char* subjectExe, bool onBusyMachine)
        : name(subjectName), exe(subjectExe), loaded(onBusyMachine) {}

    const char* name;  // in the result keys
    const char* exe;
    bool loaded;                      // run on the busy machine
    std::map<double, Tally> byLength;
    std::vector<double> detectionMs;  // hold's start -> the line's time stamp
    int otherLines = 0;               // lines of no window of the run
    int runs = 0;
    int missedButWitnessed = 0;
    int missedBriefButWitnessed = 0;
    // What the witness saw of this subject's holds (the program's subjects only).
    std::map<double, Tally> witnessed;
    std::vector<double> witnessDetectionMs;
};

// Wine 8 keeps the priority a program gives each thread, and tells it, but
// runs every Linux thread alike; the script applies it as niceness. Each
// named thread of the program goes to the script with the niceness its
// Windows priority stands for: 2.5 a step from normal (base 8: nice 0; the
// load's above-normal class, base 10: -5), no higher than the system's -10.
// Then the driver waits for the script to apply it.
constexpr double kNicenessSettleMs = 500;

void MarkThreadNiceness(const ProgramUnderTest& program, const char* exe) {
    for (const ProgramUnderTest::Thread& thread : program.Threads()) {
        if (thread.name.empty()) continue;
        const int base = thread.priority == THREAD_PRIORITY_TIME_CRITICAL ? 15
                         : thread.priority == THREAD_PRIORITY_IDLE        ? 1
                                                                          : 8 + thread.priority;
        const int nice = std::max(-10, std::min(19, static_cast<int>(std::lround((8 - base) * 2.5))));
        std::printf("MARK nice %d %s %s\n", nice, exe, thread.name.c_str());
    }
    std::fflush(stdout);
    PumpUntil(MonotonicMs() + kNicenessSettleMs);
}

// One program run: up to kHoldsPerRun holds, tallied into the subject.
bool CaptureRun(Subject& subject, const std::vector<double>& lengths, std::mt19937& random,
                std::vector<double>& callMs, Witness& witness) {
    HoldsRun run;
    const bool made = RunHolds(subject.exe, lengths, random, witness,
                               [&subject](const ProgramUnderTest& program) { MarkThreadNiceness(program, subject.exe); },
                               run);
    if (!made) return false;
    callMs.insert(callMs.end(), run.callMs.begin(), run.callMs.end());
    const bool hooked = subject.exe == std::string(kProgramExe);
    for (const HoldSeen& hold : run.holds) {
        const bool witnessed = hold.witnessedAfterMs >= 0;
        if (hooked) {
            subject.witnessed[hold.lengthMs].Count(hold.lengthMs, hold.heldMs, witnessed);
            if (witnessed) subject.witnessDetectionMs.push_back(hold.witnessedAfterMs);
        }
        Tally& tally = subject.byLength[hold.lengthMs];
        tally.wrongRecord += hold.wrongRecord ? 1 : 0;
        if (hold.captured) subject.detectionMs.push_back(hold.detectionMs);
        tally.Count(hold.lengthMs, hold.heldMs, hold.captured);
        if (!hold.captured && hooked) {
            subject.missedButWitnessed += witnessed ? 1 : 0;
            const bool brief = StayedBrief(hold.lengthMs, hold.heldMs);
            subject.missedBriefButWitnessed += witnessed && brief ? 1 : 0;
            char text[240];
            std::snprintf(text, sizeof text, "%s%s missed a hold of %.0f ms (held %.1f ms, %s); the witness %s",
                          subject.exe, subject.loaded ? " under load" : "", hold.lengthMs, hold.heldMs,
                          brief ? "stayed brief" : "stretched", witnessed ? "saw it" : "did not see it either");
            std::string note = text;
            if (witnessed) note += " " + std::to_string(hold.witnessedAfterMs) + " ms after its start";
            Note(note + hold.events);
        }
    }
    subject.otherLines += run.otherLines;
    ++subject.runs;
    return true;
}

std::string LengthKey(double ms) { return std::to_string(static_cast<int>(ms)) + "ms"; }

void ResultTally(const std::string& key, const Tally& tally) {
    const auto percent = [](int part, int whole) { return whole == 0 ? 0.0 : 100.0 * part / whole; };
    Result(key + ".holds", tally.holds);
    Result(key + ".captured", tally.captured);
    Result(key + ".wrong_record", tally.wrongRecord);
    Result(key + ".percent", percent(tally.captured, tally.holds));
    Result(key + ".brief", tally.brief);
    Result(key + ".brief_captured", tally.briefCaptured);
    Result(key + ".brief_percent", percent(tally.briefCaptured, tally.brief));
    ResultSummary(key + ".held_ms", Summarise(tally.heldMs));
}

}  // namespace

int MeasureCapture(int holdsPerLength) {
    // Every length in one shuffled order, the same for every subject: each
    // run mixes lengths, so that a slow stretch of the machine does not fall
    // on one length only.
    std::vector<double> order;
    for (double length : kHoldLengthsMs) order.insert(order.end(), static_cast<std::size_t>(holdsPerLength), length);
    std::mt19937 random(20250114);
    std::shuffle(order.begin(), order.end(), random);

    Subject subjects[] = {{"hooked", kProgramExe, false}, {"poll_only", kPollOnlyExe, false},
                          {"loaded", kProgramExe, true}};
    Witness witness;
    if (!witness.Hooked()) return 1;
    std::vector<double> callMs;
    int loadProcesses = 0;
    for (std::size_t first = 0, run = 1; first < order.size(); first += kHoldsPerRun, ++run) {
        const std::size_t last = std::min(order.size(), first + kHoldsPerRun);
        const std::vector<double> lengths(order.begin() + static_cast<std::ptrdiff_t>(first),
                                          order.begin() + static_cast<std::ptrdiff_t>(last));
        if (run % 10 == 1) Note("capture run " + std::to_string(run) + " of each");
        for (Subject& subject : subjects) {
            std::unique_ptr<CpuLoad> load;
            if (subject.loaded) {
                load = std::make_unique<CpuLoad>("\"" + OwnExePath() + "\" spin");
                loadProcesses = load->Count();
            }
            if (!CaptureRun(subject, lengths, random, callMs, witness)) return 1;
        }
    }

    std::printf("CSV hold_ms,hooked_percent,poll_only_percent,design_percent,loaded_brief_percent\n");
    for (double length : kHoldLengthsMs) {
        for (Subject& subject : subjects) {
            const std::string key = std::string("capture.") + subject.name + "." + LengthKey(length);
            ResultTally(key, subject.byLength[length]);
        }
        ResultTally("capture.witness." + LengthKey(length), subjects[0].witnessed[length]);
        ResultTally("capture.witness_loaded." + LengthKey(length), subjects[2].witnessed[length]);
        const double design = 100.0 * std::min(1.0, length / kTurnMs);
        Result("capture.design." + LengthKey(length) + ".percent", design);
        const auto percent = [](const Tally& t) { return t.holds == 0 ? 0.0 : 100.0 * t.captured / t.holds; };
        const Tally& loaded = subjects[2].byLength[length];
        std::printf("CSV %.0f,%.2f,%.2f,%.2f,%.2f\n", length, percent(subjects[0].byLength[length]),
                    percent(subjects[1].byLength[length]), design,
                    loaded.brief == 0 ? 0.0 : 100.0 * loaded.briefCaptured / loaded.brief);
    }
    for (const Subject& subject : subjects) {
        Result(std::string("capture.") + subject.name + ".runs", subject.runs);
        Result(std::string("capture.") + subject.name + ".other_lines", subject.otherLines);
        ResultSummary(std::string("capture.") + subject.name + ".detection_ms", Summarise(subject.detectionMs));
    }
    ResultSummary("capture.witness.detection_ms", Summarise(subjects[0].witnessDetectionMs));
    ResultSummary("capture.witness_loaded.detection_ms", Summarise(subjects[2].witnessDetectionMs));
    Result("capture.hooked.missed_but_witnessed", subjects[0].missedButWitnessed);
    Result("capture.loaded.missed_but_witnessed", subjects[2].missedButWitnessed);
    Result("capture.loaded.missed_brief_but_witnessed", subjects[2].missedBriefButWitnessed);
    Result("capture.load.processes", loadProcesses);
    ResultSummary("capture.set_foreground_ms", Summarise(callMs));
    return 0;
}
