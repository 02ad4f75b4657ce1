/*
 * Tests FormatFatalErrorText: the table cases check that a heading, an optional error-code line
 * and an optional message line are composed into a UTF-16 buffer, and the cut test checks that a
 * short buffer gets a zero-terminated prefix of the full text with nothing written past it.
 */
#include "toolkit/fatal_error_box.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "fakes/fake_platform.h"

namespace {

// --- The box's text ---

struct BoxCase {
    const char* name;
    // -1 leaves out the error-code line, while 0 still prints one.
    int number;
    // A null or empty message leaves out the message line.
    const char16_t* message;
    const char* expected;  // UTF-8
};

// Test names show the case by its name.
void PrintTo(const BoxCase& c, std::ostream* out) { *out << c.name; }

class FatalErrorTextTest : public testing::TestWithParam<BoxCase> {};

TEST_P(FatalErrorTextTest, ComposesHeadingNumberAndMessage) {
    char16_t buffer[512];
    FormatFatalErrorText(buffer, 512, GetParam().number, GetParam().message);
    EXPECT_EQ(ToUtf8(buffer), GetParam().expected);
}

const BoxCase kBoxCases[] = {
    {"NoNumber", -1, u"载入启动窗口失败", "运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n"},
    {"WithNumber", 1, u"载入启动窗口失败", "运行时出错!\r\n\r\n错误代码：1\r\n\r\n错误信息：载入启动窗口失败\r\n"},
    {"NumberZeroIsANumber", 0, u"m", "运行时出错!\r\n\r\n错误代码：0\r\n\r\n错误信息：m\r\n"},
    {"NoMessage", 4, nullptr, "运行时出错!\r\n\r\n错误代码：4\r\n\r\n"},
    {"EmptyMessageIsNone", -1, u"", "运行时出错!\r\n\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FatalErrorTextTest, testing::ValuesIn(kBoxCases),
                         [](const testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

TEST(FatalErrorTextCutTest, CutsToTheBufferAndStaysZeroTerminated) {
    char16_t full[512];
    FormatFatalErrorText(full, 512, 12, u"载入启动窗口失败");
    const std::u16string whole(full);

    // One unit goes to the terminating zero, so capacity 1 gives an empty text and whole.size()
    // drops only the last unit.
    for (const std::size_t capacity : {std::size_t{1}, std::size_t{2}, std::size_t{9}, whole.size()}) {
        SCOPED_TRACE("capacity " + std::to_string(capacity));
        char16_t buffer[512];
        // The '#' fill lets the check below catch a write at buffer[capacity].
        for (char16_t& unit : buffer) unit = u'#';
        FormatFatalErrorText(buffer, capacity, 12, u"载入启动窗口失败");
        EXPECT_EQ(std::u16string(buffer), whole.substr(0, capacity - 1));
        EXPECT_EQ(buffer[capacity], u'#') << "wrote past the buffer";
    }
}

}  // namespace
