// Start-up and shut-down: the shared objects, the exit routine, the window
// and the message loop, in that order.
#include "ui/program.h"

#include "core/focus_data.h"
#include "support/test_hooks.h"
#include "toolkit/toolkit.h"
#include "ui/main_window.h"
#include "ui/workers.h"

namespace {

void ExitRoutine() {
    TestTrace("exit-routine");
    if (NativeWindowHandle() != 0) TestTrace("window-still-open");
#ifdef QORINSPY_TEST_BUILD
    if (PendingQueue->Count() > 0) TestTrace("records-pending");  // made, never shown
#endif
    TestWorkerEndDuringExitRoutine(EndProgram);
    if (BringWorkersToRest()) {
        ReleaseFocusData();
        TestTrace("released");
        TestLetHeldWorkerRun();
    } else {
        // A worker may still be in a turn: nothing is freed under it; the
        // process end takes it all.
        KeepPlatformBindingsToProcessEnd();
        TestTrace("release-skipped");
    }
}

// The same window refused by the platform: a top-level child cannot be made.
WindowLayout UnloadableWindow() {
    WindowLayout layout = MainWindow;
    layout.style |= WS_CHILD;
    return layout;
}

}  // namespace

int ProgramMain() {
    InitialiseToolkit();
    CreateFocusData();  // before the window: its workers use these from their first turn
    RegisterExitRoutine(ExitRoutine);
    if (TestForcesWindowLoadFailure()) {
        static const WindowLayout unloadable = UnloadableWindow();
        LoadWindow(unloadable);
    } else {
        LoadWindow(MainWindow);
    }
    RunMessageLoop();
    TestWorkerEndAfterMessageLoop(EndProgram);
    return 0;
}
