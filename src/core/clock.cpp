#include "core/clock.h"

#include "platform/desktop_platform.h"

namespace {
constexpr double kEpochOffset = 116444736000000000.0;  // 1601 to 1970 in 100-ns units; exact
constexpr double kUnitsPerMillisecond = 10000.0;
constexpr double kDueTimeFactor = -10000.0;  // negative due time: relative to arming
constexpr std::uint32_t kWakeMask = 0xFF;    // QS_KEY .. QS_HOTKEY, no QS_ALLPOSTMESSAGE or QS_RAWINPUT
}  // namespace

std::int64_t EpochMillisFromFileTime(std::int64_t fileTime) {
    const double sinceEpoch = static_cast<double>(fileTime) - kEpochOffset;
    const std::int64_t units = static_cast<std::int64_t>(sinceEpoch);  // truncates toward zero
    return static_cast<std::int64_t>(static_cast<double>(units) / kUnitsPerMillisecond);
}

std::int64_t SystemFileTime() {
    // The precise clock where the system has one (Windows 8 and later): the
    // other moves with the clock tick, about 15.6 ms on a default Windows, so
    // a hold of 2 ms would read as 0 or 16 ms.
    std::int64_t fileTime = 0;
    if (platform::GetSystemTimePreciseAsFileTime(&fileTime)) return fileTime;
    return platform::GetSystemTimeAsFileTime();
}

std::int64_t EpochMillis() { return EpochMillisFromFileTime(SystemFileTime()); }

PaceTimer::PaceTimer() : timer_(platform::CreateWaitableTimerA(nullptr, false, nullptr)) {}

void PaceTimer::Wait(std::int32_t ms, platform::Handle wake) {
    const std::int64_t dueTime = static_cast<std::int64_t>(static_cast<double>(ms) * kDueTimeFactor);
    // Without a timer, or with one that was not armed, the wait below would
    // spin or never end; a plain sleep still gives the callers their pace.
    if (!timer_ || !platform::SetWaitableTimer(timer_.get(), dueTime, 0)) {
        platform::Sleep(static_cast<std::uint32_t>(ms));
        return;
    }
    const platform::Handle handles[] = {timer_.get(), wake};
    const std::uint32_t count = wake != nullptr ? 2 : 1;
    for (;;) {
        const std::uint32_t result =
            platform::MsgWaitForMultipleObjects(count, handles, false, platform::kInfinite, kWakeMask);
        if (result == platform::kWaitObject0 || (count == 2 && result == platform::kWaitObject0 + 1)) return;
        if (result == platform::kWaitFailed) {
            platform::Sleep(static_cast<std::uint32_t>(ms));  // same reason as above
            return;
        }
        platform::DispatchPendingMessages();
    }
}

std::int32_t MillisToNextTurn(std::int32_t paceMs, std::int32_t offsetMs) {
    const std::int64_t intoPace = ((EpochMillis() - offsetMs) % paceMs + paceMs) % paceMs;
    std::int32_t wait = static_cast<std::int32_t>(paceMs - intoPace);
    if (wait < paceMs / 5) wait += paceMs;
    return wait;
}
