// How fast a foreground change reaches the program's handle label, and how
// a burst of changes drains.
//
// Latency: the driver flips the foreground between two windows of its own at
// random 120-250 ms intervals and polls the handle label of QorinSPY.exe
// about every millisecond. Only the last 20 lines are ever copied, so the
// flips come in rounds of 20, one program run each: after a round the button
// is pressed and the copied lines give each flip's time stamp, which splits
// the flip's time into detection (flip -> stamp) and display (stamp -> label).
// Rounds of the program built without the hook come in turn with them, the
// same intervals for both, as the reference.
//
// Burst: 100 windows of the driver take the foreground one after another,
// 10 ms apart; then the time until the last of them shows in the handle
// label, and how many of the 100 became lines.
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "measurements.h"

namespace {

constexpr int kBurstChanges = 100;
constexpr double kBurstStepMs = 10.0;

}  // namespace

namespace {

// The figures of one program's flips under the key; CSV rows tagged with its name.
int ReportLatency(const std::string& key, const char* name, const std::vector<Flip>& flips) {
    std::vector<double> endToEnd, detection, display, calls;
    int lost = 0, unmatched = 0;
    for (std::size_t i = 0; i < flips.size(); ++i) {
        const Flip& flip = flips[i];
        calls.push_back(flip.callMs);
        if (flip.labelMs == 0) {
            ++lost;
            continue;
        }
        endToEnd.push_back(flip.labelMs - flip.flipMs);
        std::string detectionText, displayText;
        if (flip.stamp != 0) {
            detection.push_back(flip.stamp - flip.flipMs);
            display.push_back(flip.labelMs - flip.stamp);
            detectionText = std::to_string(detection.back());
            displayText = std::to_string(display.back());
        } else {
            ++unmatched;
        }
        std::printf("CSV %zu,%.3f,%.3f,%lld,%.3f,%s,%s,%.3f,%s\n", i + 1, flip.flipMs, flip.callMs, flip.stamp,
                    flip.labelMs, detectionText.c_str(), displayText.c_str(), endToEnd.back(), name);
    }
    ResultSummary(key + ".end_to_end_ms", Summarise(endToEnd));
    ResultSummary(key + ".detection_ms", Summarise(detection));
    ResultSummary(key + ".display_ms", Summarise(display));
    ResultSummary(key + ".set_foreground_ms", Summarise(calls));
    Result(key + ".flips", static_cast<double>(flips.size()));
    Result(key + ".never_shown", lost);
    Result(key + ".without_line", unmatched);
    return lost;
}

}  // namespace

int MeasureLatency(int flipTotal) {
    std::mt19937 random(20240906);  // the same intervals in every run
    std::vector<Flip> hooked, pollOnly;
    for (int round = 1, left = flipTotal; left > 0; ++round, left -= kFlipsPerRound) {
        Note("latency round " + std::to_string(round));
        const int count = std::min(left, kFlipsPerRound);
        // Both programs get this round's intervals; then the generator moves on.
        if (!RunFlips(kProgramExe, round, count, random, hooked)) return 1;
        if (!RunFlips(kPollOnlyExe, round, count, random, pollOnly)) return 1;
        random.discard(static_cast<unsigned long long>(count));
    }
    std::printf("CSV flip,flip_epoch_ms,set_foreground_ms,stamp_epoch_ms,label_epoch_ms,"
                "detection_ms,display_ms,end_to_end_ms,program\n");
    const int lost = ReportLatency("latency", "hooked", hooked) + ReportLatency("latency_poll_only", "poll_only", pollOnly);
    return lost == 0 ? 0 : 1;
}

int MeasureBurst(int rounds) {
    std::vector<double> lastToLabel, wholeBurst, burstLength, records, turnPeriods;
    for (int round = 1; round <= rounds; ++round) {
        Note("burst round " + std::to_string(round));
        FlipWindows windows(kBurstChanges + 1);  // 0 holds the foreground before the burst
        windows.Activate(0);
        ProgramUnderTest program(kProgramExe);
        if (!program.Start() || !program.WaitForWindow() || !program.WaitForHandleLabel(windows.At(0))) {
            Note("the program did not show the first window");
            return 1;
        }
        LearnOfNewHooks();
        PumpUntil(MonotonicMs() + 200);
        const double start = MonotonicMs();
        double firstFlip = 0, lastFlip = 0;
        for (int i = 1; i <= kBurstChanges; ++i) {
            PumpUntil(start + (i - 1) * kBurstStepMs);
            lastFlip = EpochMs();
            if (i == 1) firstFlip = lastFlip;
            SetForegroundWindow(windows.At(i));
        }
        const double label = PollLabelFor(program, windows.At(kBurstChanges), lastFlip);
        if (label == 0) {
            Note("the last change of the burst never showed");
            return 1;
        }
        lastToLabel.push_back(label - lastFlip);
        wholeBurst.push_back(label - firstFlip);
        burstLength.push_back(lastFlip - firstFlip);
        PumpUntil(MonotonicMs() + 150);

        std::vector<ClipboardLine> lines;
        if (!CopyAndEnd(program, lines) || lines.empty() ||
            lines.back().handle != HandleText(windows.At(kBurstChanges))) {
            Note("the last copied line is not the burst's last window");
            return 1;
        }
        // Lines of the burst's windows: the changes that became records.
        int fromBurst = 0;
        long long previousStamp = 0;
        for (const ClipboardLine& line : lines) {
            bool inBurst = false;
            for (int i = 1; i <= kBurstChanges && !inBurst; ++i) {
                inBurst = line.handle == HandleText(windows.At(i));
            }
            if (!inBurst) continue;
            if (previousStamp != 0) turnPeriods.push_back(static_cast<double>(line.time - previousStamp));
            previousStamp = line.time;
            ++fromBurst;
        }
        records.push_back(fromBurst);
    }
    ResultSummary("burst.last_to_label_ms", Summarise(lastToLabel));
    ResultSummary("burst.first_to_last_label_ms", Summarise(wholeBurst));
    ResultSummary("burst.length_ms", Summarise(burstLength));
    ResultSummary("burst.records", Summarise(records));
    ResultSummary("burst.tracker_period_ms", Summarise(turnPeriods));
    return 0;
}
