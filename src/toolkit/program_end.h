// The fatal runtime error as the toolkit shows it, for its start-up to
// register with the platform.
#pragma once

namespace toolkit_internal {

// The box on the failing thread (no owner, caption "错误", OK, the stop icon),
// then the end with -1 without the exit routines. When another end came
// first, that one goes on and this one shows nothing. Never returns.
[[noreturn]] void ShowFatalErrorAndEnd(int number, const char16_t* message);

}  // namespace toolkit_internal
