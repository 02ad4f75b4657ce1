#include "core/clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "fakes/fake_platform.h"

namespace {

constexpr std::int64_t kEpochFileTime = 116444736000000000;  // 1970-01-01 in 100-ns units since 1601
constexpr std::int64_t kUnitsPerMs = 10000;

// --- File time to milliseconds ---

struct FileTimeCase {
    const char* name;
    std::int64_t fileTime;
    std::int64_t expectedMs;
};

// Test names show the case by its name.
void PrintTo(const FileTimeCase& c, std::ostream* out) { *out << c.name; }

class EpochMillisFromFileTimeTest : public testing::TestWithParam<FileTimeCase> {};

TEST_P(EpochMillisFromFileTimeTest, ConvertsInDoubleWithTruncation) {
    EXPECT_EQ(EpochMillisFromFileTime(GetParam().fileTime), GetParam().expectedMs);
}

// Near 1970 a double holds file times in steps of 16 units, so the boundary
// of the first millisecond falls where the rounding to 16 lands, not at 10000.
const FileTimeCase kFileTimeCases[] = {
    {"AtTheEpoch", kEpochFileTime, 0},
    {"OneMillisecondLater", kEpochFileTime + kUnitsPerMs, 1},
    {"EightUnitsShortOfFirstMillisecond", kEpochFileTime + kUnitsPerMs - 8, 0},
    {"SevenUnitsShortOfFirstMillisecondRoundsUp", kEpochFileTime + kUnitsPerMs - 7, 1},
    {"HalfAMillisecondBeforeTruncatesToZero", kEpochFileTime - kUnitsPerMs / 2, 0},
    {"OneMillisecondBefore", kEpochFileTime - kUnitsPerMs, -1},
};

INSTANTIATE_TEST_SUITE_P(Cases, EpochMillisFromFileTimeTest, testing::ValuesIn(kFileTimeCases),
                         [](const testing::TestParamInfo<FileTimeCase>& info) {
                             return std::string(info.param.name);
                         });

class ClockTest : public testing::Test {
protected:
    void SetUp() override { ResetFake(); }
};

TEST_F(ClockTest, EpochMillisReadsTheSystemFileTime) {
    Fake().fileTime = kEpochFileTime + 1700000000123 * kUnitsPerMs;
    EXPECT_EQ(EpochMillis(), 1700000000123);
    Fake().fileTime = kEpochFileTime + 42 * kUnitsPerMs;
    EXPECT_EQ(EpochMillis(), 42);
}

// The precise clock where the system has it; without it (Windows 7) the one
// that moves by clock ticks of about 15.6 ms, rather than no time at all.
TEST_F(ClockTest, ThePreciseClockWhereItExistsElseTheTickClock) {
    const struct {
        const char* name;
        bool preciseMissing;
        std::int64_t expectedMs;
    } cases[] = {{"precise clock", false, 1700000000123}, {"Windows 7: no precise clock", true, 1700000000109}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fake().preciseClockMissing = c.preciseMissing;
        Fake().fileTime = kEpochFileTime + 1700000000123 * kUnitsPerMs;        // now
        Fake().coarseFileTime = kEpochFileTime + 1700000000109 * kUnitsPerMs;  // the last tick
        EXPECT_EQ(SystemFileTime(), c.preciseMissing ? Fake().coarseFileTime : Fake().fileTime);
        EXPECT_EQ(EpochMillis(), c.expectedMs);
    }
}

// --- The paced wait ---

TEST_F(ClockTest, PacedWaitArmsOneRelativeTimerAndDispatchesUntilItFires) {
    Fake().waitResults = {1, 1, 0};  // two message wake-ups, then the timer

    PaceTimer().Wait(50);

    EXPECT_EQ(Fake().timersCreated, 1);
    EXPECT_EQ(Fake().dueTimes, (std::vector<std::int64_t>{-500000}));
    EXPECT_EQ(Fake().waits, 3);
    EXPECT_EQ(Fake().wakeMasks, (std::vector<std::uint32_t>{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Fake().dispatches, 2);
    EXPECT_TRUE(Fake().sleeps.empty());
    EXPECT_EQ(Fake().handlesOpen, 0) << "the timer must be closed";
}

// A timer that cannot be created, or one that cannot be armed (the wait on it
// would never end), gives way to a plain sleep of the same length.
TEST_F(ClockTest, PacedWaitSleepsWhenItHasNoWorkingTimer) {
    const struct {
        const char* name;
        bool creationFails, armingFails;
    } cases[] = {{"not created", true, false}, {"not armed", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetFake();
        Fake().timerCreationFails = c.creationFails;
        Fake().timerArmingFails = c.armingFails;

        PaceTimer().Wait(50);

        EXPECT_EQ(Fake().sleeps, (std::vector<std::uint32_t>{50}));
        EXPECT_EQ(Fake().waitsOnUnarmedTimer, 0);
        EXPECT_EQ(Fake().waits, 0);
        EXPECT_EQ(Fake().dispatches, 0);
        EXPECT_EQ(Fake().handlesOpen, 0) << "a timer that was made must be closed";
    }
}

TEST_F(ClockTest, PacedWaitSleepsOnceWhenTheWaitFails) {
    Fake().waitResults = {1, 0xFFFFFFFFu, 1, 1};  // the results after the failure must not be asked for

    PaceTimer().Wait(50);

    EXPECT_EQ(Fake().waits, 2);
    EXPECT_EQ(Fake().dispatches, 1);
    EXPECT_EQ(Fake().sleeps, (std::vector<std::uint32_t>{50}));
    EXPECT_EQ(Fake().handlesOpen, 0) << "the timer must be closed";
}

TEST_F(ClockTest, APaceTimerIsMadeOnceArmedForEachWaitAndClosedAtTheEnd) {
    {
        PaceTimer pace;
        for (const int ms : {50, 25, 74}) pace.Wait(ms);
        EXPECT_EQ(Fake().timersCreated, 1);
        EXPECT_EQ(Fake().dueTimes, (std::vector<std::int64_t>{-500000, -250000, -740000}));
        EXPECT_EQ(Fake().waits, 3);
    }
    EXPECT_EQ(Fake().handlesOpen, 0) << "the timer must be closed with its owner";
}

// The presenter's wait: a signalled wake event (result 1) ends it early,
// without waiting for the timer; messages before it are still dispatched.
TEST_F(ClockTest, AWakeEventEndsThePaceTimersWaitEarly) {
    platform::OwnedHandle wake(platform::CreateEventA(nullptr, false, false, nullptr));
    // A message (index 2 with two handles), then the event (index 1).
    Fake().waitResults = {platform::kWaitObject0 + 2, platform::kWaitObject0 + 1, platform::kWaitObject0};
    {
        PaceTimer pace;
        pace.Wait(50, wake.get());
    }
    EXPECT_EQ(Fake().waits, 2) << "the event ends the wait";
    EXPECT_EQ(Fake().dispatches, 1);
    EXPECT_EQ(Fake().waitHandleCounts, (std::vector<std::uint32_t>{2, 2}));
    EXPECT_TRUE(Fake().sleeps.empty());
    EXPECT_EQ(Fake().handlesOpen, 0);
}

// --- The workers' grid ---

struct TurnCase {
    const char* name;
    std::int64_t nowMs;
    std::int32_t offsetMs;
    std::int32_t expectedWaitMs;
};

void PrintTo(const TurnCase& c, std::ostream* out) { *out << c.name; }

class MillisToNextTurnTest : public testing::TestWithParam<TurnCase> {};

TEST_P(MillisToNextTurnTest, WaitsForTheNextTurnOnTheGridButAtLeastAFifthOfAPace) {
    ResetFake();
    Fake().fileTime = kEpochFileTime + GetParam().nowMs * kUnitsPerMs;
    EXPECT_EQ(MillisToNextTurn(50, GetParam().offsetMs), GetParam().expectedWaitMs);
}

const TurnCase kTurnCases[] = {
    {"OnTheGrid", 1700000000000, 0, 50},
    {"JustPastTheGrid", 1700000000001, 0, 49},
    {"AFifthOfAPaceLeft", 1700000000040, 0, 10},
    {"LessThanAFifthLeftSkipsATurn", 1700000000041, 0, 59},
    {"JustBeforeTheGridSkipsATurn", 1700000000049, 0, 51},
    {"OffsetTurnAhead", 1700000000000, 10, 10},
    {"OffsetTurnJustPast", 1700000000011, 10, 49},
    {"OffsetTurnTooClose", 1700000000005, 10, 55},
    {"BeforeNineteenSeventy", -40, 10, 50},
};

INSTANTIATE_TEST_SUITE_P(Cases, MillisToNextTurnTest, testing::ValuesIn(kTurnCases),
                         [](const testing::TestParamInfo<TurnCase>& info) { return std::string(info.param.name); });

}  // namespace
