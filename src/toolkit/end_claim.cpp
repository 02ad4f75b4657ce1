/*
 * Holds the claimed end as one atomic word, so a single compare-exchange picks the winner, beside
 * flags for the clean-up and a list of up to four exit routines.
 */
#include "toolkit/end_claim.h"

#include <atomic>

#include "toolkit/toolkit.h"

namespace {

constexpr int kMaxExitRoutines = 4;

// The claimed end: its kind in the high half, its exit code in the low half.
std::atomic<std::uint64_t> g_end{0};
std::atomic<bool> g_cleanUpBegun{false};
std::atomic<bool> g_keepBindings{false};
std::atomic<int> g_exitRoutineCount{0};
std::atomic<void (*)()> g_exitRoutines[kMaxExitRoutines] = {};

}  // namespace

// Example: Ordinary with code 0 packs to 1 shifted left by 32, which is not zero, so EndClaimed
// sees it; Fatal with -1 keeps the low 32 bits set, and CurrentEnd reads back -1.
bool ClaimEnd(EndKind kind, int exitCode) {
    std::uint64_t none = 0;
    const std::uint64_t end =
        (static_cast<std::uint64_t>(kind) << 32) | static_cast<std::uint32_t>(exitCode);
    return g_end.compare_exchange_strong(none, end);
}

ClaimedEnd CurrentEnd() {
    const std::uint64_t end = g_end.load();
    return {static_cast<EndKind>(end >> 32), static_cast<int>(static_cast<std::uint32_t>(end))};
}

bool EndClaimed() { return g_end.load() != 0; }
bool ProgramEnding() { return EndClaimed(); }

bool BeginCleanUp() { return !g_cleanUpBegun.exchange(true); }
bool CleanUpBegun() { return g_cleanUpBegun.load(); }

void RegisterExitRoutine(void (*routine)()) {
    const int count = g_exitRoutineCount.load();
    if (count >= kMaxExitRoutines) return;
    g_exitRoutines[count].store(routine);
    // The count goes up only after the routine is stored; a fifth registration is dropped.
    g_exitRoutineCount.store(count + 1);
}

void RunExitRoutines() {
    // The count is read again on each pass, so DropExitRoutines stops the rest.
    for (int i = 0; i < g_exitRoutineCount.load(); ++i) {
        if (void (*routine)() = g_exitRoutines[i].load()) routine();
    }
}

void DropExitRoutines() { g_exitRoutineCount.store(0); }

void KeepPlatformBindingsToProcessEnd() { g_keepBindings.store(true); }
bool PlatformBindingsKept() { return g_keepBindings.load(); }
