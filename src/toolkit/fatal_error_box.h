// The text of the fatal runtime error box. The box itself is shown by the
// toolkit's end of the program (program_end.cpp).
#pragma once

#include <cstddef>

constexpr const char16_t* kFatalErrorTitle = u"错误";

// "运行时出错!" CR LF CR LF, then "错误代码：" number CR LF CR LF when there is a
// number (number < 0: none), then "错误信息：" message CR LF when there is a
// message. UTF-16, cut to fit the buffer of capacity units, always
// zero-terminated.
void FormatFatalErrorText(char16_t* buffer, std::size_t capacity, int number, const char16_t* message);
