#include "ui/join_lines.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "core/focus_data.h"
#include "core/focus_presenter.h"
#include "fakes/fake_platform.h"

namespace {

class JoinLinesTest : public testing::Test {
protected:
    void SetUp() override {
        ResetFake();
        Fake().blockFill = 0xCD;  // the join must not count on zeroed blocks
    }
    void TearDown() override { EXPECT_EQ(Fake().frees, Fake().allocations) << "every block of the join is freed"; }
};

TEST_F(JoinLinesTest, EndsEveryLineWithTheSeparatorOldestFirst) {
    for (const int count : {0, 1, 20}) {
        SCOPED_TRACE(std::to_string(count) + " lines");
        LineLog log;
        std::string expected;
        for (int n = 1; n <= count; ++n) {
            const std::string line = std::to_string(1000 + n) + "|" + std::to_string(n) + "|Class|系统桌面|C:\\p.exe";
            log.AppendLine(ToText(line));
            expected += line + "\r\n";
        }
        EXPECT_EQ(ToUtf8(JoinLines(log, u"\r\n")), expected);
    }
}

TEST_F(JoinLinesTest, KeepsEverythingBeyondTheFirstBlock) {
    LineLog log;
    std::string expected;
    for (int n = 0; n < 20; ++n) {
        const std::string line(300, static_cast<char>('a' + n));
        log.AppendLine(ToText(line));
        expected += line + "\r\n";
    }
    ASSERT_GT(expected.size() * sizeof(TextUnit), 5120u) << "the join's first block must not hold it";

    const Text joined = JoinLines(log, u"\r\n");
    EXPECT_EQ(joined.size(), expected.size());
    EXPECT_TRUE(ToUtf8(joined) == expected) << "the joined text differs from the lines";
}

TEST_F(JoinLinesTest, SkipsEmptyLines) {
    LineLog log;
    log.AppendLine(u"");
    log.AppendLine(u"a");
    log.AppendLine(u"");
    log.AppendLine(u"b🙂");
    log.AppendLine(u"");

    EXPECT_EQ(ToUtf8(JoinLines(log, u"\r\n")), "a\r\nb🙂\r\n");
}

// The presenter's real turns fill the log while the join reads it on another
// thread, as the command does: every join must show the log as it stood at one
// moment, at most 20 whole lines of consecutive records, never going back.
TEST(JoinWhileThePresenterTurnsTest, EveryJoinSeesTheLogAsItStoodAtOneMoment) {
    constexpr std::int64_t kRecords = 10000;
    ResetFake();
    CreateFocusData();
    const auto lineOf = [](std::int64_t n) {
        return std::to_string(n) + "|" + std::to_string(n) + "|Class|Title " + std::to_string(n) + "|C:\\p.exe";
    };

    std::atomic<bool> presented{false};
    std::thread presenter([&] {
        FocusRecord record;
        record.className = u"Class";
        record.programPath = u"C:\\p.exe";
        for (std::int64_t n = 1; n <= kRecords; ++n) {
            record.time = n;
            record.handle = static_cast<std::uint32_t>(n);
            record.title = ToText("Title " + std::to_string(n));
            PendingQueue->AppendCopy(record);
            FocusPresenterTurn();
        }
        presented = true;
    });

    std::string fault;  // the first bad join
    std::int64_t lastNewest = 0;
    int joins = 0;
    for (bool finalJoin = false; !finalJoin && fault.empty(); ++joins) {
        finalJoin = presented.load();  // one more join after the last turn reads the end state
        const std::string text = ToUtf8(JoinLines(*ActivityLog, u"\r\n"));
        std::vector<std::int64_t> numbers;
        for (std::size_t start = 0, end; start < text.size() && fault.empty(); start = end + 2) {
            end = text.find("\r\n", start);
            if (end == std::string::npos) {
                fault = "a line without its separator: " + text.substr(start);
                break;
            }
            const std::string line = text.substr(start, end - start);
            const std::int64_t n = std::strtoll(line.c_str(), nullptr, 10);
            if (line != lineOf(n)) fault = "a torn line: " + line;
            numbers.push_back(n);
        }
        if (fault.empty() && numbers.size() > static_cast<std::size_t>(ActivityLogLimit)) {
            fault = "a join of " + std::to_string(numbers.size()) + " lines";
        }
        for (std::size_t i = 1; i < numbers.size() && fault.empty(); ++i) {
            if (numbers[i] != numbers[i - 1] + 1) {
                fault = "line " + std::to_string(numbers[i]) + " after line " + std::to_string(numbers[i - 1]);
            }
        }
        if (fault.empty() && !numbers.empty()) {
            if (numbers.back() < lastNewest) fault = "the newest line went back";
            if (numbers.back() >= ActivityLogLimit && numbers.size() != static_cast<std::size_t>(ActivityLogLimit)) {
                fault = "a full log joined as " + std::to_string(numbers.size()) + " lines";
            }
            lastNewest = numbers.back();
        }
    }
    presenter.join();

    EXPECT_EQ(fault, "") << "after " << joins << " joins";
    EXPECT_EQ(lastNewest, kRecords) << "the last join must show the last record";
    EXPECT_EQ(PendingQueue->Count(), 0u);
    ReleaseFocusData();
}

}  // namespace
