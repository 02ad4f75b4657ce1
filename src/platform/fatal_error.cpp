#include "platform/fatal_error.h"

#include <atomic>
#include <cstdlib>

namespace {
std::atomic<FatalErrorHandler> g_handler{nullptr};
}  // namespace

void SetFatalErrorHandler(FatalErrorHandler handler) { g_handler.store(handler); }

void FatalRuntimeErrorNumbered(int number, const char16_t* message) {
    if (FatalErrorHandler handler = g_handler.load()) handler(number, message);
    std::_Exit(-1);  // no handler, or one that came back: nothing can be shown
}

void AppendBounded(char16_t* buffer, std::size_t capacity, std::size_t& used, const char16_t* text) {
    if (text == nullptr || capacity == 0) return;
    for (; *text != 0 && used + 1 < capacity; ++text) buffer[used++] = *text;
    buffer[used] = 0;
}

void AppendBoundedAscii(char16_t* buffer, std::size_t capacity, std::size_t& used, const char* text) {
    if (text == nullptr || capacity == 0) return;
    for (; *text != '\0' && used + 1 < capacity; ++text) buffer[used++] = static_cast<unsigned char>(*text);
    buffer[used] = 0;
}

void AppendBoundedNumber(char16_t* buffer, std::size_t capacity, std::size_t& used, unsigned long long number) {
    char digits[24];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    char text[24];
    for (std::size_t i = 0; i < count; ++i) text[i] = digits[count - 1 - i];
    text[count] = '\0';
    AppendBoundedAscii(buffer, capacity, used, text);
}

void FormatOutOfMemoryMessage(char16_t* buffer, std::size_t capacity, std::size_t bytes) {
    std::size_t used = 0;
    if (capacity > 0) buffer[0] = 0;
    AppendBounded(buffer, capacity, used, u"分配 ");
    AppendBoundedNumber(buffer, capacity, used, bytes);
    AppendBounded(buffer, capacity, used, u" 字节内存失败!");
}

void FormatRoutineNotFoundMessage(char16_t* buffer, std::size_t capacity, const char* library,
                                  const char* routine) {
    std::size_t used = 0;
    if (capacity > 0) buffer[0] = 0;
    AppendBounded(buffer, capacity, used, u"无法找到指定DLL库文件“");
    AppendBoundedAscii(buffer, capacity, used, library);
    AppendBounded(buffer, capacity, used, u"”中的输出命令“");
    AppendBoundedAscii(buffer, capacity, used, routine);
    AppendBounded(buffer, capacity, used, u"”");
}

void FatalRuntimeError(const char16_t* message) { FatalRuntimeErrorNumbered(-1, message); }

void FatalOutOfMemory(std::size_t bytes) {
    char16_t message[128];  // on the stack: the heap is what just failed
    FormatOutOfMemoryMessage(message, sizeof message / sizeof message[0], bytes);
    FatalRuntimeError(message);
}

void FatalRoutineNotFound(const char* library, const char* routine) {
    char16_t message[512];
    FormatRoutineNotFoundMessage(message, sizeof message / sizeof message[0], library, routine);
    FatalRuntimeError(message);
}
