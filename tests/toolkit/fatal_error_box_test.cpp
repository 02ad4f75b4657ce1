#include "toolkit/fatal_error_box.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

namespace {

// --- The box's text ---

struct BoxCase {
    const char* name;
    int number;
    const char* message;
    const char* expected;
};

// Test names show the case by its name.
void PrintTo(const BoxCase& c, std::ostream* out) { *out << c.name; }

class FatalErrorTextTest : public testing::TestWithParam<BoxCase> {};

TEST_P(FatalErrorTextTest, ComposesHeadingNumberAndMessage) {
    char buffer[512];
    FormatFatalErrorText(buffer, sizeof buffer, GetParam().number, GetParam().message);
    EXPECT_STREQ(buffer, GetParam().expected);
}

const BoxCase kBoxCases[] = {
    {"NoNumber", -1, "载入启动窗口失败", "运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n"},
    {"WithNumber", 1, "载入启动窗口失败", "运行时出错!\r\n\r\n错误代码：1\r\n\r\n错误信息：载入启动窗口失败\r\n"},
    {"NumberZeroIsANumber", 0, "m", "运行时出错!\r\n\r\n错误代码：0\r\n\r\n错误信息：m\r\n"},
    {"NoMessage", 4, nullptr, "运行时出错!\r\n\r\n错误代码：4\r\n\r\n"},
    {"EmptyMessageIsNone", -1, "", "运行时出错!\r\n\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FatalErrorTextTest, testing::ValuesIn(kBoxCases),
                         [](const testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

TEST(FatalErrorTextCutTest, CutsToTheBufferAndStaysZeroTerminated) {
    char full[512];
    FormatFatalErrorText(full, sizeof full, 12, "载入启动窗口失败");

    for (const std::size_t capacity : {std::size_t{1}, std::size_t{2}, std::size_t{9}, std::strlen(full)}) {
        SCOPED_TRACE("capacity " + std::to_string(capacity));
        char buffer[512];
        std::memset(buffer, '#', sizeof buffer);
        FormatFatalErrorText(buffer, capacity, 12, "载入启动窗口失败");
        EXPECT_EQ(std::string(buffer), std::string(full, capacity - 1));
        EXPECT_EQ(buffer[capacity], '#') << "wrote past the buffer";
    }
}

}  // namespace
