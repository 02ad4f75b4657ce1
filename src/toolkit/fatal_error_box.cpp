/*
 * Builds the fatal error box's text, part by part, into the caller's buffer.
 */
#include "toolkit/fatal_error_box.h"

#include "platform/fatal_error.h"

void FormatFatalErrorText(char16_t* buffer, std::size_t capacity, int number, const char16_t* message) {
    // With no room, nothing is written, not even a zero.
    if (capacity == 0) return;
    std::size_t used = 0;
    buffer[0] = 0;
    AppendBounded(buffer, capacity, used, u"运行时出错!\r\n\r\n");
    // A number of zero is still shown; only negative numbers leave the line out.
    if (number >= 0) {
        AppendBounded(buffer, capacity, used, u"错误代码：");
        AppendBoundedNumber(buffer, capacity, used, static_cast<unsigned long long>(number));
        AppendBounded(buffer, capacity, used, u"\r\n\r\n");
    }
    if (message != nullptr && message[0] != 0) {
        AppendBounded(buffer, capacity, used, u"错误信息：");
        AppendBounded(buffer, capacity, used, message);
        AppendBounded(buffer, capacity, used, u"\r\n");
    }
}
