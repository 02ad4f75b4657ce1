// Fatal runtime errors, callable from every layer and every thread. What is
// shown and how the program ends is the handler's, registered once at
// start-up by the layer that can show it (the toolkit: the box without owner,
// caption "错误", OK and the stop icon, then the end with -1 without the exit
// routines). Without a handler the process ends with -1 at once.
#pragma once

#include <cstddef>

// Shows the error and ends the program; must not return. number < 0: none.
// Messages are UTF-16, like every text the program shows.
using FatalErrorHandler = void (*)(int number, const char16_t* message);
void SetFatalErrorHandler(FatalErrorHandler handler);

// Hands the error to the handler; number < 0 means the error has none.
[[noreturn]] void FatalRuntimeErrorNumbered(int number, const char16_t* message);

[[noreturn]] void FatalRuntimeError(const char16_t* message);  // without a number

[[noreturn]] void FatalOutOfMemory(std::size_t bytes);
[[noreturn]] void FatalRoutineNotFound(const char* library, const char* routine);

// Message texts of the failures the program can meet, formatted into a
// buffer of capacity units, cut to fit and always zero-terminated. Library
// and routine names are ASCII, as the binding gives them.
void FormatOutOfMemoryMessage(char16_t* buffer, std::size_t capacity, std::size_t bytes);
void FormatRoutineNotFoundMessage(char16_t* buffer, std::size_t capacity, const char* library,
                                  const char* routine);

// Appends text (UTF-16, or ASCII) to a zero-terminated buffer of capacity
// units holding used units, as much as fits; the zero stays.
void AppendBounded(char16_t* buffer, std::size_t capacity, std::size_t& used, const char16_t* text);
void AppendBoundedAscii(char16_t* buffer, std::size_t capacity, std::size_t& used, const char* text);
void AppendBoundedNumber(char16_t* buffer, std::size_t capacity, std::size_t& used, unsigned long long number);
