// Brief steals, end to end: visible windows of this process take the
// foreground for a few milliseconds and hand it back, while the program runs
// in its own process. Every hold must leave a line, several within one turn
// too; events that name a window which does not hold the foreground must
// leave none; storms must trip the flood guard without blinding the program,
// making it fall behind or grow. Where the system refuses the hook, the
// program polls alone at its turn's pace.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/worker_loop.h"
#include "process_counters.h"
#include "program_driver.h"
#include "wine_test_support.h"
#include "ui/main_window_controls.h"

namespace {

constexpr double kBriefHoldMs = 5.0;

// Milliseconds since 1970 from the system's precise clock (Windows 8 and
// later; Wine has it), else from the one that moves by clock ticks.
long long PreciseEpochMs() {
    using PreciseClock = VOID WINAPI(LPFILETIME);
    static auto* precise = reinterpret_cast<PreciseClock*>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetSystemTimePreciseAsFileTime")));
    FILETIME now{};
    if (precise != nullptr) {
        precise(&now);
    } else {
        GetSystemTimeAsFileTime(&now);
    }
    const long long units = static_cast<long long>((static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
    return (units - 116444736000000000LL) / 10000;
}

// Raises foreground and focus events that name a window which never holds
// the foreground, from a thread of its own, as fast as it can, until stopped;
// then a few more, slowly, as a storm dies down: the program drops its hook
// in a flood and sets it again at its next turn, and Wine's threads learn of
// hooks set again only as they receive messages (see LearnOfNewHooks).
class SpuriousEventStorm {
public:
    explicit SpuriousEventStorm(HWND named) : thread_([this, named] {
          LearnOfNewHooks();
          while (!stop_) {
              Raise(named);
          }
          for (int i = 0; i < 20; ++i) {
              Sleep(10);
              LearnOfNewHooks();
              Raise(named);
          }
      }) {}
    ~SpuriousEventStorm() { Stop(); }
    long long Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        return raised_;
    }

private:
    void Raise(HWND named) {
        NotifyWinEvent(EVENT_SYSTEM_FOREGROUND, named, OBJID_WINDOW, CHILDID_SELF);
        NotifyWinEvent(EVENT_OBJECT_FOCUS, named, OBJID_WINDOW, CHILDID_SELF);
        raised_ += 2;
    }

    std::atomic<bool> stop_{false};
    std::atomic<long long> raised_{0};
    std::thread thread_;
};

class FocusEventsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.Activate());
        ASSERT_TRUE(program.Start(environment, hooks));
        ASSERT_TRUE(program.WaitForWindow());
        ASSERT_TRUE(program.WaitForLabelsShowing(home.Handle(), "home")) << "the program did not see the start";
        LearnOfNewHooks();  // the program's tracker sets its hook before its first look
    }

    // Gives the foreground to thieves[first .. first + count) in turn for
    // kBriefHoldMs and back to home for as long, back to back, each change
    // with both the events Windows raises for it (Wine raises only the focus
    // event itself); then waits until the program shows home again.
    void StealBackToBack(const std::vector<std::unique_ptr<TestWindow>>& thieves, std::size_t first,
                         std::size_t count) {
        LearnOfNewHooks();
        const auto takeForeground = [](HWND window) {
            const bool taken = SetForegroundWindow(window) != FALSE;
            NotifyWinEvent(EVENT_SYSTEM_FOREGROUND, window, OBJID_WINDOW, CHILDID_SELF);
            return taken;
        };
        for (std::size_t i = first; i < first + count; ++i) {
            ASSERT_TRUE(takeForeground(thieves[i]->Handle()));
            HoldFor(kBriefHoldMs);
            ASSERT_TRUE(takeForeground(home.Handle()));
            HoldFor(kBriefHoldMs);
        }
        const std::string shownHome = HandleText(home.Handle());
        ASSERT_TRUE(WaitUntil([&] { return program.Label(标签_句柄) == shownHome; }, 10000))
            << "the program did not come back to home";
    }

    // Gives the foreground to each thief in turn for kBriefHoldMs and takes it
    // back; before the next, waits until the program shows home again.
    void StealBriefly(const std::vector<std::unique_ptr<TestWindow>>& thieves) {
        for (const auto& thief : thieves) {
            LearnOfNewHooks();
            ASSERT_TRUE(SetForegroundWindow(thief->Handle()));
            HoldFor(kBriefHoldMs);
            ASSERT_TRUE(SetForegroundWindow(home.Handle()));
            const std::string shownHome = HandleText(home.Handle());
            ASSERT_TRUE(WaitUntil([&] { return program.Label(标签_句柄) == shownHome; }, 10000))
                << "the program did not come back to home";
        }
    }

    // Presses the button, dismisses the box and checks the clean end; the copied lines.
    std::vector<ClipboardLine> CopyAndEnd() {
        std::vector<ClipboardLine> parsed;
        HWND box = PressAndWaitForBox(program, "复制完成");
        EXPECT_NE(box, nullptr) << "no confirmation box";
        if (box == nullptr) return parsed;
        std::string text;
        EXPECT_TRUE(ReadClipboardText(text));
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(program.WaitForExit());
        EXPECT_EQ(program.ExitCode(), 0u);
        std::vector<std::string> lines;
        EXPECT_TRUE(SplitClipboardLines(text, lines)) << text;
        for (const std::string& line : lines) {
            ClipboardLine fields;
            EXPECT_TRUE(ParseLine(line, fields)) << line;
            parsed.push_back(fields);
        }
        return parsed;
    }

    // home, then each thief followed by home again, oldest first.
    void ExpectHoldsInOrder(const std::vector<ClipboardLine>& lines,
                            const std::vector<std::unique_ptr<TestWindow>>& thieves) {
        ASSERT_EQ(lines.size(), 1 + 2 * thieves.size()) << "one line per hold and one per return";
        long long previous = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "line " << i + 1);
            const ClipboardLine& line = lines[i];
            const bool isThief = i % 2 == 1;
            const TestWindow& expected = isThief ? *thieves[i / 2] : home;
            EXPECT_EQ(line.handle, HandleText(expected.Handle()));
            EXPECT_EQ(line.title, WindowText(expected.Handle()));
            EXPECT_EQ(line.className, kTestWindowClass);
            EXPECT_EQ(lstrcmpiA(line.path.c_str(), OwnExePath().c_str()), 0) << line.path;
            EXPECT_GE(line.time, previous);
            previous = line.time;
        }
    }

    // Real windows on the screen, not yet in the foreground, as a thief's are.
    static std::vector<std::unique_ptr<TestWindow>> Thieves(int count) {
        std::vector<std::unique_ptr<TestWindow>> thieves;
        for (int i = 1; i <= count; ++i) {
            thieves.push_back(std::make_unique<TestWindow>("thief " + std::to_string(i)));
            EXPECT_TRUE(thieves.back()->ShowWithoutActivating());
        }
        return thieves;
    }

    std::string environment;
    ProgramUnderTest::Hooks hooks = ProgramUnderTest::Hooks::Allowed;
    TestWindow home{"home"};
    ProgramUnderTest program;
};

// The program on a desktop where the system refuses every hook.
class FocusEventsRefusedTest : public FocusEventsTest {
protected:
    FocusEventsRefusedTest() { hooks = ProgramUnderTest::Hooks::Refused; }
};

}  // namespace

TEST_F(FocusEventsTest, EveryHoldOfFiveMillisecondsLeavesALineInOrder) {
    const auto thieves = Thieves(9);  // 19 lines: the history holds them all
    StealBriefly(thieves);
    ExpectHoldsInOrder(CopyAndEnd(), thieves);
}

// Three rounds of three holds back to back, each round well within one 50 ms
// turn: the events of every change must reach the program, not only the
// first few of a turn, and real changes at a thief's pace are never taken
// for a flood (which would drop the hook at every change).
TEST_F(FocusEventsTest, SeveralBriefHoldsWithinOneTurnEachLeaveALine) {
    const auto thieves = Thieves(9);  // 19 lines: the history holds them all
    for (std::size_t first = 0; first < thieves.size(); first += 3) StealBackToBack(thieves, first, 3);
    EXPECT_EQ(program.TraceCount("focus-events-flooded"), 0) << "real changes were taken for a flood";
    ExpectHoldsInOrder(CopyAndEnd(), thieves);
}

TEST_F(FocusEventsTest, EventsNamingAnotherWindowLeaveNoLineAndDoNotBlindIt) {
    TestWindow decoy("decoy");
    ASSERT_TRUE(decoy.ShowWithoutActivating());  // on the screen, never in the foreground
    const std::string decoyHandle = HandleText(decoy.Handle());
    const auto thieves = Thieves(5);
    {
        SpuriousEventStorm storm(decoy.Handle());
        EXPECT_FALSE(WaitUntil([&] { return program.Label(标签_句柄) == decoyHandle; }, 2000))
            << "the decoy reached the labels";
        EXPECT_GE(storm.Stop(), 2000) << "the storm raised too few events to mean anything";
    }
    EXPECT_GE(program.TraceCount("focus-events-flooded"), 1) << "the storm never tripped the flood guard";
    // A flood drops the hook until the next turn, by design: the steals wait
    // for the hook set again after the last flood, not for the turn to come.
    ASSERT_TRUE(WaitUntil(
        [&] { return program.TraceCount("focus-events-hooked-again") == program.TraceCount("focus-events-flooded"); },
        5000))
        << "after a flood the hook was not set again";
    // Brief steals right after the storm are all seen: it left the hook working.
    StealBriefly(thieves);
    EXPECT_EQ(program.TraceCount("focus-events-hooked-again"), program.TraceCount("focus-events-flooded"))
        << "after each flood the hook is set again at the next turn";

    const std::vector<ClipboardLine> lines = CopyAndEnd();
    for (const ClipboardLine& line : lines) EXPECT_NE(line.handle, decoyHandle) << "a line for the decoy";
    ExpectHoldsInOrder(lines, thieves);
}

TEST_F(FocusEventsTest, StormsLeaveItFollowingWithoutGrowthAndCopyingTheLastChanges) {
    TestWindow decoy("decoy");
    ASSERT_TRUE(decoy.ShowWithoutActivating());
    std::vector<std::unique_ptr<TestWindow>> flipping = Thieves(3);
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, program.Id());
    ASSERT_NE(process, nullptr);

    // Real changes as fast as this thread makes them, and spurious events
    // from another, for ms; the UI thread must keep answering meanwhile.
    int flips = 0;
    auto storm = [&](DWORD ms) {
        SpuriousEventStorm events(decoy.Handle());
        const ULONGLONG end = NowMs() + ms;
        ULONGLONG nextProbe = 0;
        while (NowMs() < end) {
            SetForegroundWindow(flipping[flips++ % flipping.size()]->Handle());
            PumpMessages();
            if (NowMs() >= nextProbe) {
                DWORD_PTR result = 0;
                EXPECT_NE(SendMessageTimeoutA(program.Main(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &result), 0)
                    << "the UI thread did not answer within 2 s during the storm";
                nextProbe = NowMs() + 250;
            }
        }
        EXPECT_GE(events.Stop(), 2000);
    };
    auto settled = [&](const TestWindow& last) {
        const std::string shown = HandleText(last.Handle());
        return WaitUntil([&] { return program.Label(标签_句柄) == shown; }, 10000);
    };

    // Three points: after a first storm, and after each of two more. A
    // growth without bound shows in both intervals; an object that one
    // thread makes on its first wait for a lock, or a page of the heap taken
    // once, shows in one of them only.
    std::vector<ProcessCounters> counts;
    const TestWindow* last = nullptr;
    for (int round = 0; round < 3; ++round) {
        const int flipsBefore = flips;
        storm(round == 0 ? 3000 : 4000);
        last = flipping[(flips - 1) % flipping.size()].get();
        ASSERT_TRUE(settled(*last)) << "the labels did not catch up with the latest window";
        counts.push_back(ReadProcessCounters(process, program.Id()));
        const ProcessCounters& c = counts.back();
        std::printf("[ storm ] %d changes; resident private %.0f KiB, working set %.0f KiB, handles %s\n",
                    flips - flipsBefore, c.residentPrivateKiB.value, c.workingSetKiB.value, c.handles.Text().c_str());
    }
    CloseHandle(process);
    auto leastGrowth = [&](Counter ProcessCounters::*counter) {
        const double first = (counts[1].*counter).value - (counts[0].*counter).value;
        const double second = (counts[2].*counter).value - (counts[1].*counter).value;
        return first < second ? first : second;
    };
    ASSERT_TRUE(counts[0].residentPrivateKiB.available && counts[0].workingSetKiB.available);
    EXPECT_LE(leastGrowth(&ProcessCounters::residentPrivateKiB), 4) << "KiB of resident private memory per storm";
    EXPECT_LE(leastGrowth(&ProcessCounters::workingSetKiB), 4) << "KiB of working set per storm";
    if (counts[0].handles.available) {
        EXPECT_LE(leastGrowth(&ProcessCounters::handles), 0) << "handles per storm";
    }

    const std::vector<ClipboardLine> lines = CopyAndEnd();
    ASSERT_EQ(lines.size(), 20u) << "the last 20 changes seen";
    EXPECT_EQ(lines.back().handle, HandleText(last->Handle())) << "the latest change comes last";
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_NE(lines[i].handle, lines[i - 1].handle) << "line " << i + 1 << " is no change";
        EXPECT_GE(lines[i].time, lines[i - 1].time) << "line " << i + 1 << " is out of order";
    }
}

// Two changes 2.5 ms apart, three times: each line is stamped to the
// millisecond, in the order the changes came and within the moments this
// test saw them made.
TEST_F(FocusEventsTest, ChangesAFewMillisecondsApartAreStampedToTheMillisecond) {
    const auto thieves = Thieves(2);
    struct Round {
        long long before, after;
    };
    std::vector<Round> rounds;
    for (int round = 0; round < 3; ++round) {
        LearnOfNewHooks();
        const long long before = PreciseEpochMs();
        ASSERT_TRUE(SetForegroundWindow(thieves[0]->Handle()));
        HoldFor(2.5);
        ASSERT_TRUE(SetForegroundWindow(thieves[1]->Handle()));
        HoldFor(2.5);
        ASSERT_TRUE(SetForegroundWindow(home.Handle()));
        rounds.push_back({before, PreciseEpochMs() + 1});
        const std::string shownHome = HandleText(home.Handle());
        ASSERT_TRUE(WaitUntil([&] { return program.Label(标签_句柄) == shownHome; }, 10000));
    }

    const std::vector<ClipboardLine> lines = CopyAndEnd();
    ASSERT_EQ(lines.size(), 1 + 3 * rounds.size()) << "home, then each round's two thieves and home";
    for (std::size_t i = 0; i < rounds.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "round " << i + 1);
        const ClipboardLine& first = lines[1 + 3 * i];
        const ClipboardLine& second = lines[2 + 3 * i];
        ASSERT_EQ(first.handle, HandleText(thieves[0]->Handle()));
        ASSERT_EQ(second.handle, HandleText(thieves[1]->Handle()));
        EXPECT_LT(first.time, second.time) << "two changes 2.5 ms apart read as one moment";
        EXPECT_GE(first.time, rounds[i].before);
        EXPECT_LE(second.time, rounds[i].after);
    }
}

TEST_F(FocusEventsRefusedTest, ThePollAloneStillFollowsAndNothingIsShown) {
    EXPECT_EQ(program.TraceCount("focus-events-off"), 1) << "the system did not refuse the hook";
    EXPECT_EQ(FindProcessWindow(program.Id(), "#32770", nullptr), nullptr) << "a box was shown";
    ExpectFollowsCopiesAndEnds(program, "polled window");
}

// With the hook refused, the poll alone looks once a turn: while windows take
// the foreground every few milliseconds, the lines come one a turn, the
// program's own kWorkerPaceMs apart (the median of 18 spacings, so that a
// stalled turn or a turn that found the same window again does not count).
TEST_F(FocusEventsRefusedTest, ThePollAloneLooksOnceATurn) {
    ASSERT_EQ(program.TraceCount("focus-events-off"), 1) << "the system did not refuse the hook";
    const auto windows = Thieves(6);
    std::mt19937 random(25);
    std::uniform_int_distribution<std::size_t> pick(0, windows.size() - 1);
    // 50 turns: the last 20 lines all come from here, even at half the pace.
    const ULONGLONG end = NowMs() + 50 * kWorkerPaceMs;
    for (std::size_t current = 0; NowMs() < end;) {
        std::size_t next = pick(random);
        if (next == current) next = (next + 1) % windows.size();
        current = next;
        SetForegroundWindow(windows[current]->Handle());
        PumpMessages();
        HoldFor(kWorkerPaceMs / 6.0);
    }
    ASSERT_TRUE(home.Activate());
    ASSERT_TRUE(program.WaitForLabelsShowing(home.Handle(), "home"));

    const std::vector<ClipboardLine> lines = CopyAndEnd();
    ASSERT_EQ(lines.size(), 20u);
    std::vector<long long> spacings;
    // The last line is home, activated after the flips: not a turn's spacing.
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) spacings.push_back(lines[i].time - lines[i - 1].time);
    std::sort(spacings.begin(), spacings.end());
    const long long median = spacings[spacings.size() / 2];
    std::string all;
    for (const long long spacing : spacings) all += std::to_string(spacing) + " ";
    EXPECT_GE(median, kWorkerPaceMs * 4 / 5) << "ms between lines, sorted: " << all;
    EXPECT_LE(median, kWorkerPaceMs * 6 / 5) << "ms between lines, sorted: " << all;
}
