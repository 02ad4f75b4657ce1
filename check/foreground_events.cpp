#include "foreground_events.h"

#include <string>
#include <vector>

#include "desktop.h"
#include "machine_report.h"
#include "wine_test_support.h"

namespace {

// The events this thread's hooks saw, with the window each named: the other
// process may take the foreground before its window is known here.
struct Event {
    DWORD event;
    HWND window;
};
std::vector<Event> g_events;

void CALLBACK OnEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG, DWORD, DWORD) {
    if (object == OBJID_WINDOW || object == OBJID_CLIENT) g_events.push_back({event, window});
}

bool Named(DWORD event, HWND window) {
    for (const Event& seen : g_events) {
        if (seen.event == event && seen.window == window) return true;
    }
    return false;
}

const char* const kChildTitle = "QorinSPY check: another process";

}  // namespace

int ForegroundEventsChild() {
    // The foreground first goes to one window of this process, then to the
    // other, as a program does that takes it from another: under Wine only a
    // thread that holds the activation raises the events of a change, and a
    // thread raises them only for the hooks it knows of.
    TestWindow first(std::string(kChildTitle) + " (first)");
    TestWindow window(kChildTitle);
    if (!first.Activate()) return 2;
    ShowWindow(window.Handle(), SW_SHOWNA);
    LearnOfNewHooks();
    SetForegroundWindow(window.Handle());
    if (!WaitUntil([&] { return GetForegroundWindow() == window.Handle(); }, 5000)) return 2;
    WaitUntil([] { return false; }, 30000);  // until the kit ends it
    return 0;
}

CheckOutcome CheckForegroundEventsArrive(const std::string& childCommandLine) {
    CheckNotes notes;
    g_events.clear();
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
        if (notes.Expect(window != nullptr, "the other process showed no window") &&
            notes.Expect(WaitUntil([&] { return GetForegroundWindow() == window; }, 10000),
                         "the other process's window did not take the foreground")) {
            WaitUntil([&] { return Named(EVENT_SYSTEM_FOREGROUND, window) && Named(EVENT_OBJECT_FOCUS, window); }, 3000);
            const bool foreground = Named(EVENT_SYSTEM_FOREGROUND, window);
            const bool focus = Named(EVENT_OBJECT_FOCUS, window);
            notes.Saw(std::string("EVENT_SYSTEM_FOREGROUND ") + (foreground ? "arrived" : "did not arrive") +
                      ", EVENT_OBJECT_FOCUS " + (focus ? "arrived" : "did not arrive"));
            notes.Expect(focus, "the focus event did not arrive");
            if (!foreground && focus && !WineVersion().empty()) {
                child.Kill();
                for (HWINEVENTHOOK hook : hooks) UnhookWinEvent(hook);
                return CheckNotes::Skipped("Wine raises no EVENT_SYSTEM_FOREGROUND, only Windows does; "
                                           "EVENT_OBJECT_FOCUS arrived");
            }
            notes.Expect(foreground, "the foreground event did not arrive");
        }
        child.Kill();
    }
    for (HWINEVENTHOOK hook : hooks) UnhookWinEvent(hook);
    return notes.Outcome();
}
