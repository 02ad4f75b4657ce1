// The end claim with many threads at once (run under TSan too): one claim
// wins and every thread sees the same end; the clean-up begins once.
#include "toolkit/end_claim.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "toolkit/toolkit.h"

namespace {

constexpr int kThreads = 8;

// Runs body(i) on kThreads threads released at the same moment.
template <typename Body>
void AllAtOnce(Body body) {
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            while (!go.load()) std::this_thread::yield();
            body(i);
        });
    }
    go = true;
    for (std::thread& thread : threads) thread.join();
}

// One walk: the claim and the clean-up are one-way for the whole process.
TEST(EndClaimTest, OfManyThreadsEndingAtOnceOneWinsAndEveryOneSeesItsEnd) {
    EXPECT_FALSE(EndClaimed());
    std::atomic<int> winners{0};
    std::atomic<int> winner{-1};
    std::atomic<int> disagreements{0};
    AllAtOnce([&](int i) {
        const EndKind kind = i % 2 == 0 ? EndKind::Ordinary : EndKind::Fatal;
        if (ClaimEnd(kind, 100 + i)) {
            ++winners;
            winner = i;
        }
        // Whoever won, every thread sees one whole end, never a mix of two.
        const ClaimedEnd seen = CurrentEnd();
        const int index = seen.exitCode - 100;
        const EndKind expected = index % 2 == 0 ? EndKind::Ordinary : EndKind::Fatal;
        if (index < 0 || index >= kThreads || seen.kind != expected) ++disagreements;
    });
    EXPECT_EQ(winners.load(), 1);
    EXPECT_EQ(disagreements.load(), 0);
    EXPECT_EQ(CurrentEnd().exitCode, 100 + winner.load());
    EXPECT_TRUE(EndClaimed());
    EXPECT_TRUE(ProgramEnding());
    EXPECT_FALSE(ClaimEnd(EndKind::Ordinary, 0)) << "a later claim must lose";

    std::atomic<int> cleanUps{0};
    AllAtOnce([&](int) {
        if (BeginCleanUp()) ++cleanUps;
    });
    EXPECT_EQ(cleanUps.load(), 1);
    EXPECT_TRUE(CleanUpBegun());
}

int g_runs[2] = {0, 0};
int g_order = 0;

TEST(EndClaimTest, ExitRoutinesRunInOrderAndNoneOnceDropped) {
    RegisterExitRoutine([] { g_runs[0] = ++g_order; });
    RegisterExitRoutine([] { g_runs[1] = ++g_order; });
    RunExitRoutines();
    EXPECT_EQ(g_runs[0], 1);
    EXPECT_EQ(g_runs[1], 2);
    DropExitRoutines();
    RunExitRoutines();
    EXPECT_EQ(g_order, 2) << "a dropped list runs nothing";
}

}  // namespace
