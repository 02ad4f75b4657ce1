#include "platform/fatal_error.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {
std::atomic<FatalErrorHandler> g_handler{nullptr};
}  // namespace

void SetFatalErrorHandler(FatalErrorHandler handler) { g_handler.store(handler); }

void FatalRuntimeErrorNumbered(int number, const char* message) {
    if (FatalErrorHandler handler = g_handler.load()) handler(number, message);
    std::_Exit(-1);  // no handler, or one that came back: nothing can be shown
}

void FormatOutOfMemoryMessage(char* buffer, std::size_t capacity, std::size_t bytes) {
    std::snprintf(buffer, capacity, "分配 %llu 字节内存失败!", static_cast<unsigned long long>(bytes));
}

void FormatRoutineNotFoundMessage(char* buffer, std::size_t capacity, const char* library,
                                  const char* routine) {
    std::snprintf(buffer, capacity, "无法找到指定DLL库文件“%s”中的输出命令“%s”", library, routine);
}

void FatalRuntimeError(const char* message) { FatalRuntimeErrorNumbered(-1, message); }

void FatalOutOfMemory(std::size_t bytes) {
    char message[128];  // on the stack: the heap is what just failed
    FormatOutOfMemoryMessage(message, sizeof message, bytes);
    FatalRuntimeError(message);
}

void FatalRoutineNotFound(const char* library, const char* routine) {
    char message[512];
    FormatRoutineNotFoundMessage(message, sizeof message, library, routine);
    FatalRuntimeError(message);
}
