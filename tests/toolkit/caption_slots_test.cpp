// Captions handed from other threads to the UI thread through their slots
// (run under TSan too): with several writers at once, each label ends on its
// writer's latest text, never goes back to an older one, and the UI thread
// is told again whenever it has looked.
#include "toolkit/caption_slots.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kWriters = 4;
constexpr int kTexts = 2000;

// What the UI thread applied, per label (1..kWriters); its thread only.
int g_applied[kWriters + 1] = {};
int g_wentBack = 0;

// Digits only: each unit is its ASCII digit.
std::u16string Digits(int n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

void Apply(ControlId label, const char16_t* text) {
    const std::u16string units(text);
    const int value = std::stoi(std::string(units.begin(), units.end()));
    if (value < g_applied[label]) ++g_wentBack;
    g_applied[label] = value;
}

TEST(CaptionSlotsTest, TextsFromSeveralThreadsReachTheUiThreadLatestLast) {
    std::atomic<int> writing{kWriters};
    std::atomic<bool> notified{false};
    std::atomic<int> looks{0};
    std::vector<std::thread> writers;
    for (int w = 1; w <= kWriters; ++w) {
        writers.emplace_back([&, w] {
            for (int n = 1; n <= kTexts; ++n) {
                if (StoreCaption(w, Digits(n).c_str())) notified = true;  // the "post"
                // Halfway, until the UI thread has looked once: the stores and
                // the takes must overlap, however the threads are scheduled.
                while (n == kTexts / 2 && looks.load() == 0) std::this_thread::yield();
            }
            --writing;
        });
    }
    // The UI thread: looks whenever told, as its hidden window would.
    while (writing.load() > 0) {
        if (!notified.exchange(false)) {
            std::this_thread::yield();
            continue;
        }
        NotificationReceived();
        TakeWaitingCaptions(Apply);
        ++looks;
    }
    for (std::thread& writer : writers) writer.join();
    NotificationReceived();
    TakeWaitingCaptions(Apply);

    for (int w = 1; w <= kWriters; ++w) EXPECT_EQ(g_applied[w], kTexts) << "label " << w;
    EXPECT_EQ(g_wentBack, 0) << "a label went back to an older text";
    EXPECT_GT(looks.load(), 0) << "the UI thread was never told";
}

TEST(CaptionSlotsTest, ANotificationIsAskedForOnceUntilLookedAtOrLost) {
    const ControlId label = 9;
    EXPECT_TRUE(StoreCaption(label, u"a")) << "the first store asks";
    EXPECT_FALSE(StoreCaption(label, u"b")) << "one notification is outstanding";
    NotificationLost();
    EXPECT_TRUE(StoreCaption(label, u"c")) << "a lost notification is asked for again";
    NotificationReceived();
    EXPECT_TRUE(StoreCaption(label, nullptr)) << "once looked at, the next store asks again";

    static std::vector<std::u16string> applied;
    TakeWaitingCaptions([](ControlId, const char16_t* text) { applied.push_back(text); });
    EXPECT_EQ(applied, (std::vector<std::u16string>{u""})) << "only the latest text, null as empty";
    TakeWaitingCaptions([](ControlId, const char16_t* text) { applied.push_back(text); });
    EXPECT_EQ(applied.size(), 1u) << "a slot is emptied when taken";
}

}  // namespace
