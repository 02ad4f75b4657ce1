// Fatal runtime errors, callable from every layer and every thread. What is
// shown and how the program ends is the handler's, registered once at
// start-up by the layer that can show it (the toolkit: the box without owner,
// caption "错误", OK and the stop icon, then the end with -1 without the exit
// routines). Without a handler the process ends with -1 at once.
#pragma once

#include <cstddef>

// Shows the error and ends the program; must not return. number < 0: none.
using FatalErrorHandler = void (*)(int number, const char* message);
void SetFatalErrorHandler(FatalErrorHandler handler);

// Hands the error to the handler; number < 0 means the error has none.
[[noreturn]] void FatalRuntimeErrorNumbered(int number, const char* message);

[[noreturn]] void FatalRuntimeError(const char* message);  // without a number

[[noreturn]] void FatalOutOfMemory(std::size_t bytes);
[[noreturn]] void FatalRoutineNotFound(const char* library, const char* routine);

// Message texts of the failures the program can meet, formatted into a buffer.
void FormatOutOfMemoryMessage(char* buffer, std::size_t capacity, std::size_t bytes);
void FormatRoutineNotFoundMessage(char* buffer, std::size_t capacity, const char* library,
                                  const char* routine);
