#include "core/focus_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "fakes/fake_platform.h"

namespace {

// --- The line format ---

struct LineCase {
    const char* name;
    FocusRecord record;
    const char* expected;
};

// Test names show the case by its name.
void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

FocusRecord Record(std::int64_t time, std::uint32_t handle, const char* className, const char* title,
                   const char* path) {
    FocusRecord record;
    record.time = time;
    record.handle = handle;
    record.className = ToText(className);
    record.title = ToText(title);
    record.programPath = ToText(path);
    return record;
}

class FormatLogLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(FormatLogLineTest, WritesTimeHandleClassTitleAndPath) {
    EXPECT_EQ(ToUtf8(FormatLogLine(GetParam().record)), GetParam().expected);
}

const LineCase kLineCases[] = {
    {"Plain", Record(1700000000123, 0x00010A2C, "Notepad", "无标题 - 记事本", "C:\\Windows\\notepad.exe"),
     "1700000000123|68140|Notepad|无标题 - 记事本|C:\\Windows\\notepad.exe"},
    {"TopBitHandleIsNegative", Record(5, 0x80000000u, "C", "T", "P"), "5|-2147483648|C|T|P"},
    {"AllBitsHandleIsMinusOne", Record(5, 0xFFFFFFFFu, "C", "T", "P"), "5|-1|C|T|P"},
    {"LargestPositiveHandle", Record(5, 2147483647u, "C", "T", "P"), "5|2147483647|C|T|P"},
    {"NegativeTime", Record(-42, 1, "C", "T", "P"), "-42|1|C|T|P"},
    {"SmallestTime", Record(std::numeric_limits<std::int64_t>::min(), 1, "C", "T", "P"),
     "-9223372036854775808|1|C|T|P"},
    {"SeparatorAndLineBreaksInTitleKept", Record(7, 9, "C", "a|b\r\nc|d\n", "P"), "7|9|C|a|b\r\nc|d\n|P"},
    {"EmptyPathEndsInSeparator", Record(7, 9, "C", "T", ""), "7|9|C|T|"},
    {"NoForeground", Record(1234, 0, "", "系统桌面", ""), "1234|0||系统桌面|"},
    {"TitleOutsideEveryCodePageKept", Record(8, 9, "C", "中文 Ελληνικά かな 🙂", "C:\\Users\\Zoë\\p.exe"),
     "8|9|C|中文 Ελληνικά かな 🙂|C:\\Users\\Zoë\\p.exe"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FormatLogLineTest, testing::ValuesIn(kLineCases),
                         [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// --- The queue and the log ---

TEST(RecordQueueTest, AppendCopyQueuesADeepCopy) {
    RecordQueue queue;
    FocusRecord source = Record(10, 0x42, "ClassA", "TitleA", "C:\\a.exe");
    queue.AppendCopy(source);

    source.className = u"changed";
    source.title[0] = u'X';
    source.programPath.clear();
    source.handle = 1;
    source.time = 99;

    ASSERT_EQ(queue.Count(), 1u);
    const FocusRecord queued = queue.First();
    EXPECT_EQ(ToUtf8(queued.className), "ClassA");
    EXPECT_EQ(ToUtf8(queued.title), "TitleA");
    EXPECT_EQ(ToUtf8(queued.programPath), "C:\\a.exe");
    EXPECT_EQ(queued.handle, 0x42u);
    EXPECT_EQ(queued.time, 10);
}

TEST(RecordQueueTest, EachAppendSignalsTheArrivalEventWhichLivesWithTheQueue) {
    const int eventsBefore = Fake().eventsOpen;
    const int setBefore = Fake().eventsSet;
    {
        RecordQueue queue;
        EXPECT_NE(queue.ArrivalEvent(), nullptr);
        EXPECT_EQ(Fake().eventsOpen, eventsBefore + 1);
        queue.RemoveFirst();
        EXPECT_EQ(Fake().eventsSet, setBefore) << "nothing arrived";
        queue.AppendCopy(Record(1, 1, "", "one", ""));
        queue.AppendCopy(Record(2, 2, "", "two", ""));
        EXPECT_EQ(Fake().eventsSet, setBefore + 2);
    }
    EXPECT_EQ(Fake().eventsOpen, eventsBefore) << "the event must be closed with its queue";
}

TEST(RecordQueueTest, KeepsFirstInFirstOutAndEmptyRemoveChangesNothing) {
    RecordQueue queue;
    queue.RemoveFirst();
    EXPECT_EQ(queue.Count(), 0u);

    queue.AppendCopy(Record(1, 1, "", "one", ""));
    queue.AppendCopy(Record(2, 2, "", "two", ""));
    EXPECT_EQ(ToUtf8(queue.First().title), "one");
    queue.RemoveFirst();
    EXPECT_EQ(ToUtf8(queue.First().title), "two");
    queue.RemoveFirst();
    queue.RemoveFirst();
    EXPECT_EQ(queue.Count(), 0u);
}

TEST(LineLogTest, KeepsOldestFirstAndEmptyRemoveChangesNothing) {
    LineLog log;
    log.RemoveFirst();
    EXPECT_EQ(log.Count(), 0u);

    log.AppendLine(ToText("first"));
    log.AppendLine(ToText("second"));
    ASSERT_EQ(log.Count(), 2u);
    EXPECT_EQ(ToUtf8(log.LineAt(1)), "first");
    EXPECT_EQ(ToUtf8(log.LineAt(2)), "second");
    log.RemoveFirst();
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(ToUtf8(log.LineAt(1)), "second");
}

// --- The shared objects ---

TEST(FocusDataLifetimeTest, CreateStartsEmptyAndReleaseClearsEverything) {
    CreateFocusData();
    ASSERT_NE(CurrentFocus, nullptr);
    ASSERT_NE(PendingQueue, nullptr);
    ASSERT_NE(ActivityLog, nullptr);
    EXPECT_EQ(CurrentFocus->handle, 0u);
    EXPECT_EQ(PendingQueue->Count(), 0u);
    EXPECT_EQ(ActivityLog->Count(), 0u);

    // Filled, so that a release that forgets a member shows up as a leak under ASan.
    CurrentFocus->title = Text(300, u't');
    PendingQueue->AppendCopy(Record(1, 2, std::string(300, 'c').c_str(), "t", "p"));
    ActivityLog->AppendLine(Text(300, u'l'));

    ReleaseFocusData();
    EXPECT_EQ(CurrentFocus, nullptr);
    EXPECT_EQ(PendingQueue, nullptr);
    EXPECT_EQ(ActivityLog, nullptr);
}

// --- The tracker and the presenter meeting in the queue ---

TEST(RecordQueueConcurrencyTest, RecordsFlowWholeAndInOrder) {
    constexpr std::int64_t kRecords = 1500;
    RecordQueue queue;

    std::thread producer([&] {
        FocusRecord record = Record(0, 0, "Class", "Title", "C:\\p.exe");
        for (std::int64_t n = 1; n <= kRecords; ++n) {
            record.time = n;
            record.handle = static_cast<std::uint32_t>(n);
            record.title = ToText("Title " + std::to_string(n));
            queue.AppendCopy(record);
        }
    });

    std::string fault;  // the first record out of turn or torn; read after join
    for (std::int64_t expected = 1; expected <= kRecords;) {
        if (queue.Count() == 0) {
            std::this_thread::yield();
            continue;
        }
        const FocusRecord record = queue.First();
        const std::string title = "Title " + std::to_string(expected);
        if (fault.empty() && (record.time != expected || record.handle != static_cast<std::uint32_t>(expected) ||
                              ToUtf8(record.title) != title)) {
            fault = "expected record " + std::to_string(expected) + ", got " + std::to_string(record.time);
        }
        queue.RemoveFirst();
        ++expected;
    }
    producer.join();

    EXPECT_EQ(fault, "");
    EXPECT_EQ(queue.Count(), 0u);
}

// --- The log ---

TEST(LineLogTest, AFullLogPushesItsOldestLineOutInTheSameStep) {
    LineLog log;
    for (int n = 1; n <= 25; ++n) {
        log.AppendLine(ToText(std::to_string(n)));
        ASSERT_EQ(log.Count(), static_cast<std::size_t>(std::min(n, ActivityLogLimit)));
        EXPECT_EQ(ToUtf8(log.LineAt(1)), std::to_string(std::max(1, n - ActivityLogLimit + 1)));
        EXPECT_EQ(ToUtf8(log.LineAt(log.Count())), std::to_string(n));
    }
}

TEST(LineLogTest, ASnapshotKeepsItsLinesWhileTheLogMovesOn) {
    LineLog log;
    for (int n = 1; n <= ActivityLogLimit; ++n) log.AppendLine(ToText(std::to_string(n)));
    const LogSnapshot snapshot = log.Snapshot();
    for (int n = 21; n <= 45; ++n) log.AppendLine(ToText(std::to_string(n)));
    log.RemoveFirst();

    ASSERT_EQ(snapshot.Count(), static_cast<std::size_t>(ActivityLogLimit));
    for (std::size_t position = 1; position <= snapshot.Count(); ++position) {
        EXPECT_EQ(ToUtf8(snapshot.LineAt(position)), std::to_string(position));
    }
}

}  // namespace
