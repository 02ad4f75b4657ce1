#include "toolkit/fatal_error_box.h"

#include <cstdio>
#include <cstring>

namespace {

// Appends as much of text as fits, keeping the zero byte.
void AppendBounded(char* buffer, std::size_t capacity, std::size_t& used, const char* text) {
    if (text == nullptr) return;
    std::size_t n = std::strlen(text);
    if (used + 1 >= capacity) return;
    if (n > capacity - 1 - used) n = capacity - 1 - used;
    std::memcpy(buffer + used, text, n);
    used += n;
    buffer[used] = '\0';
}

}  // namespace

void FormatFatalErrorText(char* buffer, std::size_t capacity, int number, const char* message) {
    if (capacity == 0) return;
    std::size_t used = 0;
    buffer[0] = '\0';
    AppendBounded(buffer, capacity, used, "运行时出错!\r\n\r\n");
    if (number >= 0) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%d", number);
        AppendBounded(buffer, capacity, used, "错误代码：");
        AppendBounded(buffer, capacity, used, digits);
        AppendBounded(buffer, capacity, used, "\r\n\r\n");
    }
    if (message != nullptr && message[0] != '\0') {
        AppendBounded(buffer, capacity, used, "错误信息：");
        AppendBounded(buffer, capacity, used, message);
        AppendBounded(buffer, capacity, used, "\r\n");
    }
}
