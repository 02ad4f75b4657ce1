// The system's foreground and focus events as a wake-up for the tracker, so
// that a window which holds the foreground for a few milliseconds, between
// two 50 ms turns, is seen while it still holds it. An event only says "look
// now": the look still decides by the foreground itself, so an event about a
// change that did not happen (any program can raise one, naming any window)
// changes nothing. Without the hook (a system that refuses it) the tracker
// polls alone, and nothing is said. Everything here runs on the tracker's
// thread: the events arrive there, inside its waits.
#pragma once

#include "platform/desktop_platform.h"

class FocusEvents {
public:
    // Sets the hook; once the tracker's loop has admitted it. look is the
    // tracker's look at the foreground, run by events as they arrive;
    // isLastSeen tells whether a window is the one the last look found.
    FocusEvents(void (*look)(), bool (*isLastSeen)(platform::WindowHandle window));
    ~FocusEvents();  // the hook is gone before the loop counts as left
    FocusEvents(const FocusEvents&) = delete;
    FocusEvents& operator=(const FocusEvents&) = delete;

    // Signalled by the first event after a turn began; null without the hook.
    platform::Handle WakeEvent() const { return wakeEvent_.get(); }

    // The tracker's look, for its turns too: an event that arrives while a
    // look is under way does not start another inside it.
    void Look();

    // Before each turn: events are counted anew, and a hook dropped in a
    // flood is set again.
    void TurnBegins();

    // The most events one wait takes before the hook is dropped until the
    // next turn. Events come in order, so a flood of them would keep the
    // tracker dispatching, turnless, for as long as it lasts; a real change
    // raises one or two.
    static constexpr int kFloodEvents = 64;

private:
    void OnEvent(platform::WindowHandle window);
    static void OnAnyEvent(std::uint32_t event, platform::WindowHandle window);
    bool Hook();
    void Unhook();

    void (*look_)();
    bool (*isLastSeen_)(platform::WindowHandle window);
    bool looking_ = false;
    platform::OwnedHandle wakeEvent_;
    bool hooked_ = false;
    bool flooded_ = false;
    int eventsSinceTurn_ = 0;
};
