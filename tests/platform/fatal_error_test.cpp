/*
 * Checks the fatal-error texts: the formatting routines fill a UTF-16 buffer with the
 * out-of-memory and missing-routine messages. The fatal paths end a death-test child with exit
 * code 255 after writing the box's text, including an out-of-range index into a LineLog.
 */
#include "platform/fatal_error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "core/focus_data.h"
#include "fakes/fake_platform.h"

namespace {

TEST(FatalErrorMessageTest, FormatsTheFailures) {
    char16_t buffer[256];
    FormatOutOfMemoryMessage(buffer, 256, 5120);
    EXPECT_EQ(ToUtf8(buffer), "分配 5120 字节内存失败!");
    FormatOutOfMemoryMessage(buffer, 256, 0);
    EXPECT_EQ(ToUtf8(buffer), "分配 0 字节内存失败!");
    FormatRoutineNotFoundMessage(buffer, 256, "kernel32.dll", "Nope");
    EXPECT_EQ(ToUtf8(buffer), "无法找到指定DLL库文件“kernel32.dll”中的输出命令“Nope”");
}

// --- Fatal paths end the program with the box's text ---

TEST(FatalErrorDeathTest, MissingRoutineEndsWithAnUnnumberedBox) {
    EXPECT_EXIT(FatalRoutineNotFound("kernel32.dll", "Nope"), testing::ExitedWithCode(255),
                testing::HasSubstr("运行时出错!\r\n\r\n错误信息：无法找到指定DLL库文件“kernel32.dll”中的输出命令“Nope”\r\n"));
}

TEST(FatalErrorDeathTest, LineOutsideTheLogIsFatal) {
    LineLog log;
    log.AppendLine(u"only");
    // The two ends fail with different error codes: 0 falls below the first index and Count() + 1
    // lies past the last, so valid indices run from 1 to Count().
    EXPECT_EXIT(log.LineAt(0), testing::ExitedWithCode(255),
                testing::HasSubstr("错误代码：4\r\n\r\n错误信息：数组成员引用下标必须大于等于1"));
    EXPECT_EXIT(log.LineAt(log.Count() + 1), testing::ExitedWithCode(255),
                testing::HasSubstr("错误代码：1\r\n\r\n错误信息：数组成员引用下标超出定义范围"));
}

}  // namespace
