// The platform's hook of the system's focus events: each of the two events,
// raised on its own by another process, reaches the callback with the window
// it names; other events do not; after the unhook nothing does. (Wine raises
// only the focus event for a change of the foreground, Windows both; any
// program can raise either on its own.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop_platform.h"
#include "wine_test_support.h"

namespace {

const char* const kEventVariable = "QORINSPY_TEST_RAISE_EVENT";
const char* const kWindowVariable = "QORINSPY_TEST_RAISE_WINDOW";

// Another program raising one event for a window, as any program can.
int RaiseEventChild() {
    char event[32] = {}, window[32] = {};
    GetEnvironmentVariableA(kEventVariable, event, sizeof event);
    GetEnvironmentVariableA(kWindowVariable, window, sizeof window);
    NotifyWinEvent(static_cast<DWORD>(std::strtoul(event, nullptr, 10)),
                   reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::strtoull(window, nullptr, 10))),
                   OBJID_WINDOW, CHILDID_SELF);
    return 0;
}
ChildRegistration g_raiseEvent("raise-event", RaiseEventChild);

std::vector<std::pair<std::uint32_t, platform::WindowHandle>> g_seen;  // this thread's callbacks

void OnFocusEvent(std::uint32_t event, platform::WindowHandle window) { g_seen.emplace_back(event, window); }

bool RaiseInAnotherProcess(DWORD event, HWND window) {
    ChildProcess child;
    return child.Start(ChildCommandLine("raise-event"),
                       std::string(kEventVariable) + "=" + std::to_string(event) + "\n" + kWindowVariable + "=" +
                           std::to_string(reinterpret_cast<std::uintptr_t>(window))) &&
           child.WaitForExit(10000) && child.ExitCode() == 0;
}

bool Seen(DWORD event, HWND window) {
    for (const auto& seen : g_seen) {
        if (seen.first == event && seen.second == reinterpret_cast<platform::WindowHandle>(window)) return true;
    }
    return false;
}

}  // namespace

TEST(FocusEventHook, EachEventRaisedAloneByAnotherProgramReachesTheCallbackWithItsWindow) {
    TestWindow named("named by the events");
    ASSERT_TRUE(platform::HookFocusEvents(OnFocusEvent));
    const struct {
        const char* name;
        DWORD event;
        bool hooked;
    } cases[] = {
        {"EVENT_SYSTEM_FOREGROUND", EVENT_SYSTEM_FOREGROUND, true},
        {"EVENT_OBJECT_FOCUS", EVENT_OBJECT_FOCUS, true},
        {"EVENT_OBJECT_NAMECHANGE", EVENT_OBJECT_NAMECHANGE, false},
        {"EVENT_OBJECT_SHOW", EVENT_OBJECT_SHOW, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_seen.clear();
        ASSERT_TRUE(RaiseInAnotherProcess(c.event, named.Handle()));
        if (c.hooked) {
            EXPECT_TRUE(WaitUntil([&] { return Seen(c.event, named.Handle()); }, 5000))
                << "the event did not reach the callback with its window";
        } else {
            // Events arrive in order: once a hooked one raised after it has
            // come, this one would have come before it.
            ASSERT_TRUE(RaiseInAnotherProcess(EVENT_OBJECT_FOCUS, named.Handle()));
            ASSERT_TRUE(WaitUntil([&] { return Seen(EVENT_OBJECT_FOCUS, named.Handle()); }, 5000));
            EXPECT_FALSE(Seen(c.event, named.Handle())) << "an event the hook does not ask for reached it";
        }
    }

    platform::UnhookFocusEvents();
    g_seen.clear();
    ASSERT_TRUE(RaiseInAnotherProcess(EVENT_SYSTEM_FOREGROUND, named.Handle()));
    EXPECT_FALSE(WaitUntil([] { return !g_seen.empty(); }, 500)) << "an event reached the callback after the unhook";
}
