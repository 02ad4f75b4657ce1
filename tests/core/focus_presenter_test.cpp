#include "core/focus_presenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/focus_data.h"
#include "fakes/fake_platform.h"

namespace {

using CaptionWrites = std::vector<std::pair<ControlId, std::string>>;

// Every caption the presenter gave, in order, and each label's last one.
CaptionWrites g_captionWrites;
std::map<ControlId, std::string> g_captions;

void RecordCaption(ControlId label, const char16_t* text) {
    const std::string caption = ToUtf8(text);
    g_captions[label] = caption;
    g_captionWrites.emplace_back(label, caption);
}

const FocusValueLabels FocusLabels = {2, 4, 6, 8, RecordCaption};  // as a window would give them

// Record n: every field says n, so a line or caption shows which record it came from.
FocusRecord NumberedRecord(int n) {
    const std::string digits = std::to_string(n);
    FocusRecord record;
    record.handle = static_cast<std::uint32_t>(n);
    record.className = ToText("Class" + digits);
    record.title = ToText("Title" + digits);
    record.programPath = ToText("C:\\p" + digits + ".exe");
    record.time = 1000 + n;
    return record;
}

std::string LineOf(int n) {
    const std::string digits = std::to_string(n);
    return std::to_string(1000 + n) + "|" + digits + "|Class" + digits + "|Title" + digits + "|C:\\p" + digits +
           ".exe";
}

CaptionWrites CaptionsOf(int n) {
    const std::string digits = std::to_string(n);
    return {{FocusLabels.handle, digits},
            {FocusLabels.className, "Class" + digits},
            {FocusLabels.title, "Title" + digits},
            {FocusLabels.programPath, "C:\\p" + digits + ".exe"}};
}

std::vector<std::string> LogLines() {
    std::vector<std::string> lines;
    for (std::size_t position = 1; position <= ActivityLog->Count(); ++position) {
        lines.push_back(ToUtf8(ActivityLog->LineAt(position)));
    }
    return lines;
}

std::vector<std::string> LinesOf(int first, int last) {
    std::vector<std::string> lines;
    for (int n = first; n <= last; ++n) lines.push_back(LineOf(n));
    return lines;
}

CaptionWrites LastFourWrites() {
    const CaptionWrites& writes = g_captionWrites;
    return CaptionWrites(writes.end() - std::min<std::ptrdiff_t>(4, static_cast<std::ptrdiff_t>(writes.size())),
                         writes.end());
}

class FocusPresenterTest : public testing::Test {
protected:
    void SetUp() override {
        ResetFake();
        g_captionWrites.clear();
        g_captions.clear();
        CreateFocusData();
        SetFocusLabels(FocusLabels);
    }
    void TearDown() override { ReleaseFocusData(); }
};

TEST_F(FocusPresenterTest, EmptyQueueChangesNothing) {
    ActivityLog->AppendLine(u"earlier");
    FocusPresenterTurn();

    EXPECT_TRUE(g_captionWrites.empty());
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"earlier"}));
}

TEST_F(FocusPresenterTest, ShowsEveryWaitingRecordInOneTurnOldestFirst) {
    for (int n = 1; n <= 3; ++n) PendingQueue->AppendCopy(NumberedRecord(n));

    FocusPresenterTurn();

    CaptionWrites expected;
    for (int n = 1; n <= 3; ++n) {
        const CaptionWrites four = CaptionsOf(n);
        expected.insert(expected.end(), four.begin(), four.end());
    }
    EXPECT_EQ(g_captionWrites, expected) << "each record's four captions, oldest record first";
    EXPECT_EQ(LogLines(), LinesOf(1, 3));
    EXPECT_EQ(PendingQueue->Count(), 0u);

    PendingQueue->AppendCopy(NumberedRecord(4));
    FocusPresenterTurn();
    EXPECT_EQ(LastFourWrites(), CaptionsOf(4));
    EXPECT_EQ(LogLines(), LinesOf(1, 4));
}

TEST_F(FocusPresenterTest, KeepsTheLastTwentyLinesTrimmingInTheSameTurn) {
    for (int n = 1; n <= 25; ++n) {
        SCOPED_TRACE("record " + std::to_string(n));
        PendingQueue->AppendCopy(NumberedRecord(n));
        FocusPresenterTurn();
        EXPECT_EQ(LogLines(), LinesOf(std::max(1, n - 19), n));
    }
    EXPECT_EQ(PendingQueue->Count(), 0u);
    EXPECT_EQ(LogLines(), LinesOf(6, 25));

    // A burst shown in one turn leaves the same last twenty.
    for (int n = 26; n <= 70; ++n) PendingQueue->AppendCopy(NumberedRecord(n));
    FocusPresenterTurn();
    EXPECT_EQ(LogLines(), LinesOf(51, 70));
    EXPECT_EQ(LastFourWrites(), CaptionsOf(70)) << "the labels end on the latest record";
}
TEST_F(FocusPresenterTest, NoForegroundRecordShowsTheDesktop) {
    FocusRecord desktop;
    desktop.handle = 0;
    desktop.title = u"系统桌面";
    desktop.time = 77;
    PendingQueue->AppendCopy(desktop);

    FocusPresenterTurn();

    EXPECT_EQ(g_captionWrites,
              (CaptionWrites{{FocusLabels.handle, "0"}, {FocusLabels.className, ""}, {FocusLabels.title, "系统桌面"}, {FocusLabels.programPath, ""}}));
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"77|0||系统桌面|"}));
}

TEST_F(FocusPresenterTest, TopBitHandlesShowNegative) {
    FocusRecord record = NumberedRecord(1);
    record.handle = 0x80000000u;
    PendingQueue->AppendCopy(record);
    record.handle = 0xFFFFFFFFu;
    PendingQueue->AppendCopy(record);

    FocusPresenterTurn();
    std::vector<std::string> handleCaptions;
    for (const auto& write : g_captionWrites) {
        if (write.first == FocusLabels.handle) handleCaptions.push_back(write.second);
    }
    EXPECT_EQ(handleCaptions, (std::vector<std::string>{"-2147483648", "-1"}));

    EXPECT_EQ(LogLines(), (std::vector<std::string>{"1001|-2147483648|Class1|Title1|C:\\p1.exe",
                                                    "1001|-1|Class1|Title1|C:\\p1.exe"}));
}

TEST_F(FocusPresenterTest, APressTakesTheWaitingRecordsAtOnceAndThePresenterGoesOnAfter) {
    for (int n = 1; n <= 2; ++n) PendingQueue->AppendCopy(NumberedRecord(n));
    FocusPresenterTurn();
    for (int n = 3; n <= 5; ++n) PendingQueue->AppendCopy(NumberedRecord(n));  // seen, not yet shown

    EXPECT_TRUE(PresentWaitingRecordsNow(1000));

    EXPECT_EQ(LogLines(), LinesOf(1, 5)) << "the press logs what waited, in order, after what was shown";
    EXPECT_EQ(LastFourWrites(), CaptionsOf(5)) << "the labels end on the latest record";
    EXPECT_EQ(PendingQueue->Count(), 0u);
    PendingQueue->AppendCopy(NumberedRecord(6));
    FocusPresenterTurn();
    EXPECT_EQ(LogLines(), LinesOf(1, 6)) << "the presenter goes on after the press";
}

// The tracker queues, the presenter turns and the UI thread presses, all at
// once, as in the program: every record is shown exactly once, in order, by
// one or the other, and each press leaves logged every record queued before it.
TEST(PressWhileThePresenterTurnsTest, NoRecordIsShownTwiceOrLeftOutAndEachPressLogsWhatCameBefore) {
    constexpr int kRecords = 20000;
    ResetFake();
    CreateFocusData();
    static std::mutex shownLock;
    static std::vector<std::string> shownHandles;  // every handle caption, in the order shown
    shownHandles.clear();
    SetFocusLabels({2, 4, 6, 8, [](ControlId label, const char16_t* text) {
                        if (label != 2) return;
                        std::lock_guard<std::mutex> hold(shownLock);
                        shownHandles.push_back(ToUtf8(text));
                    }});

    std::atomic<int> queued{0};
    std::atomic<bool> done{false};
    std::thread tracker([&] {
        for (int n = 1; n <= kRecords; ++n) {
            PendingQueue->AppendCopy(NumberedRecord(n));
            queued = n;
        }
    });
    std::thread presenter([&] {
        while (!done) FocusPresenterTurn();
    });

    std::string fault;
    int presses = 0;
    for (bool last = false; !last && fault.empty(); ++presses) {
        last = queued.load() == kRecords;
        const int before = queued.load();
        if (!PresentWaitingRecordsNow(5000)) {
            fault = "the press was not handed the records";
            break;
        }
        const LogSnapshot log = ActivityLog->Snapshot();
        const int logged = log.Count() == 0 ? 0 : std::atoi(ToUtf8(log.LineAt(log.Count())).c_str()) - 1000;
        if (logged < before) {
            fault = "record " + std::to_string(before) + " was queued before the press, the log ends at " +
                    std::to_string(logged);
        }
    }
    tracker.join();
    done = true;
    presenter.join();

    EXPECT_EQ(fault, "") << "after " << presses << " presses";
    ASSERT_EQ(shownHandles.size(), static_cast<std::size_t>(kRecords)) << "records shown, in all";
    for (int n = 1; n <= kRecords; ++n) {
        if (shownHandles[static_cast<std::size_t>(n - 1)] != std::to_string(n)) {
            ADD_FAILURE() << "the " << n << "th record shown is " << shownHandles[static_cast<std::size_t>(n - 1)];
            break;
        }
    }
    EXPECT_EQ(LogLines(), LinesOf(kRecords - 19, kRecords));
    SetFocusLabels({0, 0, 0, 0, nullptr});
    ReleaseFocusData();
}

}  // namespace
