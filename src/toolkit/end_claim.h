// The end of the program as the threads claim it. The first claim wins, and
// every later request learns which end runs; the clean-up begins once; the
// exit routines run in the order they were registered, or not at all after a
// fatal error. Any thread. No system calls, so it builds and is tested on the
// host too, with several threads at once.
#pragma once

#include <cstdint>

enum class EndKind : std::uint32_t { None = 0, Ordinary = 1, Fatal = 2 };

struct ClaimedEnd {
    EndKind kind;
    int exitCode;
};

// True when this call made the claim; false when an end was claimed before.
bool ClaimEnd(EndKind kind, int exitCode);
ClaimedEnd CurrentEnd();
bool EndClaimed();  // the toolkit raises no more events from then on

bool BeginCleanUp();  // true for the one caller that begins it
bool CleanUpBegun();

void RunExitRoutines();   // in the order of registration
void DropExitRoutines();  // a fatal end runs none
bool PlatformBindingsKept();
