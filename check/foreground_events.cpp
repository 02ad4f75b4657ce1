#include "foreground_events.h"

#include <string>

#include "desktop.h"
#include "machine_report.h"
#include "wine_test_support.h"

namespace {

// What this thread's hook saw of one window: which events named it.
struct Seen {
    HWND window = nullptr;
    bool foreground = false;
    bool focus = false;
};
Seen g_seen;

void CALLBACK OnEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG, DWORD, DWORD) {
    if (window != g_seen.window || object != OBJID_WINDOW && object != OBJID_CLIENT) return;
    if (event == EVENT_SYSTEM_FOREGROUND) g_seen.foreground = true;
    if (event == EVENT_OBJECT_FOCUS) g_seen.focus = true;
}

const char* const kChildTitle = "QorinSPY check: another process";

}  // namespace

int ForegroundEventsChild() {
    TestWindow window(kChildTitle);
    if (!window.Activate()) return 2;
    WaitUntil([] { return false; }, 30000);  // until the kit ends it
    return 0;
}

CheckOutcome CheckForegroundEventsArrive(const std::string& childCommandLine) {
    CheckNotes notes;
    HWINEVENTHOOK hooks[] = {
        SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr, OnEvent, 0, 0, WINEVENT_OUTOFCONTEXT),
        SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr, OnEvent, 0, 0, WINEVENT_OUTOFCONTEXT),
    };
    if (!notes.Expect(hooks[0] != nullptr && hooks[1] != nullptr, "the system refused the hook")) return notes.Outcome();
    ChildProcess child;
    if (notes.Expect(child.Start(childCommandLine), "the other process did not start")) {
        // The kit holds the foreground: it lets the other process take it.
        AllowSetForegroundWindow(child.Id());
        HWND window = nullptr;
        WaitUntil([&] { return (window = FindProcessWindow(child.Id(), nullptr, kChildTitle)) != nullptr; }, 10000);
        g_seen = Seen{window};
        if (notes.Expect(window != nullptr, "the other process showed no window") &&
            notes.Expect(WaitUntil([&] { return GetForegroundWindow() == window; }, 10000),
                         "the other process's window did not take the foreground")) {
            WaitUntil([] { return g_seen.foreground && g_seen.focus; }, 3000);
            notes.Saw(std::string("EVENT_SYSTEM_FOREGROUND ") + (g_seen.foreground ? "arrived" : "did not arrive") +
                      ", EVENT_OBJECT_FOCUS " + (g_seen.focus ? "arrived" : "did not arrive"));
            notes.Expect(g_seen.focus, "the focus event did not arrive");
            if (!g_seen.foreground && g_seen.focus && !WineVersion().empty()) {
                child.Kill();
                for (HWINEVENTHOOK hook : hooks) UnhookWinEvent(hook);
                return CheckNotes::Skipped("Wine raises no EVENT_SYSTEM_FOREGROUND, only Windows does; "
                                           "EVENT_OBJECT_FOCUS arrived");
            }
            notes.Expect(g_seen.foreground, "the foreground event did not arrive");
        }
        child.Kill();
    }
    for (HWINEVENTHOOK hook : hooks) UnhookWinEvent(hook);
    return notes.Outcome();
}
