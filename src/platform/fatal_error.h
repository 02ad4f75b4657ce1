// Fatal runtime errors, callable from every layer and every thread. Declared
// here, at the bottom, and provided by the toolkit, which shows the box (no
// owner, caption "错误", OK and the stop icon) and ends the process with -1
// without running the exit routines. The host tests link a fake of it.
#pragma once

#include <cstddef>

// Shows the box and ends the program; number < 0 means the error has none.
// Provided by the toolkit on Windows and by a fake in host tests.
[[noreturn]] void FatalRuntimeErrorNumbered(int number, const char* message);

[[noreturn]] void FatalRuntimeError(const char* message);  // without a number

[[noreturn]] void FatalOutOfMemory(std::size_t bytes);
[[noreturn]] void FatalRoutineNotFound(const char* library, const char* routine);

// Message texts of the failures the program can meet, formatted into a buffer.
void FormatOutOfMemoryMessage(char* buffer, std::size_t capacity, std::size_t bytes);
void FormatRoutineNotFoundMessage(char* buffer, std::size_t capacity, const char* library,
                                  const char* routine);
