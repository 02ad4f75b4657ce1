// The text of the fatal runtime error box. The box itself is shown by the
// toolkit's end of the program (program_end.cpp).
#pragma once

#include <cstddef>

constexpr const char* kFatalErrorTitle = "错误";

// "运行时出错!" CR LF CR LF, then "错误代码：" number CR LF CR LF when there is a
// number (number < 0: none), then "错误信息：" message CR LF when there is a
// message. Cut to fit the buffer, always zero-terminated.
void FormatFatalErrorText(char* buffer, std::size_t capacity, int number, const char* message);
