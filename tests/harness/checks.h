// Checks of the program driven from outside, each one behaviour, shared by
// the Wine tests (which expect them to pass) and the check kit that runs on
// a real Windows (which reports them): one check, written once. No test
// framework. A check says what it saw, with figures, in one line.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "program_driver.h"

enum class Verdict { Pass, Fail, Skip };

struct CheckOutcome {
    Verdict verdict = Verdict::Pass;
    std::string seen;  // what was seen, with figures; for a skip, why
};

// Collects what a check sees: each fact, and each fault that fails it.
class CheckNotes {
public:
    void Saw(const std::string& fact);
    // A fault when right is false; returns right, so a check can stop early.
    bool Expect(bool right, const std::string& fault);
    bool Failed() const { return failed_; }
    CheckOutcome Outcome() const;
    static CheckOutcome Skipped(const std::string& why) { return {Verdict::Skip, why}; }

private:
    std::string seen_;
    bool failed_ = false;
};

// Looks further at a program a check has ended (the Wine tests read the test
// build's trace); way names how it ended, for the test's messages.
using AfterTheEnd = std::function<void(const ProgramUnderTest& program, const char* way)>;

// The copy: the program follows windows of this process, among them one
// whose title no ANSI code page holds whole; a press copies the last 20 as
// lines ending in CR LF, oldest first, in the three formats (CF_UNICODETEXT
// exact, CF_TEXT the system's own conversion of it, CF_LOCALE of the ANSI
// code page), confirms in a topmost box owned by the window, and the program
// ends with 0 within the bound. Each check starts its own program.
CheckOutcome CheckCopy(const char* exe, const AfterTheEnd& afterTheEnd = nullptr);

// A clipboard held by another program: each press says so on the button,
// shows no box, gives the program's windows no moment in the foreground and
// the history no line; once it is free, a press copies the history whole
// (with what really changed meanwhile) and the notice is gone.
CheckOutcome CheckBusyClipboard(const char* exe, const AfterTheEnd& afterTheEnd = nullptr);

// Each way a user closes the window (WM_CLOSE, the system menu's Close, Esc)
// ends the program with 0 within the bound, and copies nothing: the user's
// own text stays on the clipboard.
CheckOutcome CheckCloseEnds(const char* exe, const AfterTheEnd& afterEachEnd = nullptr);

// --- The window never takes the activation. Each step runs on a program
// whose labels show the user's window, which holds the foreground; after it,
// the user's window holds it still, and held it all along. ---

// A real click on a label.
CheckOutcome ClickOnALabel(const ProgramUnderTest& program, HWND user);
// A real click on the title bar, then a real drag by it: the window follows.
CheckOutcome DragByTheTitleBar(const ProgramUnderTest& program, HWND user);
// The system menu opened by a real right-click and closed with Esc; then its
// Move, Size and Maximise as the menu sends them: nothing moves or sizes,
// and the mouse is not captured; then Minimise and Restore.
CheckOutcome SystemMenuAndItsCommands(const ProgramUnderTest& program, HWND user);
// Minimised and restored by their commands, back in place.
CheckOutcome MinimiseAndRestore(const ProgramUnderTest& program, HWND user);
// The button held down a second by a real press, then released: the copy
// runs (its confirmation, dismissed here, ends the program) and holds the
// user's window alone.
CheckOutcome HoldTheButtonThenRelease(ProgramUnderTest& program, HWND user);

// All of the above on one program, the foreground watched throughout.
CheckOutcome CheckNoActivation(const char* exe);

// A point of the window's title bar, away from its icon and buttons, as the
// window itself answers the hit test.
bool TitleBarPoint(HWND window, POINT& point);
HWND CaptureOf(DWORD thread);  // the window that has the mouse captured on that thread

// --- The window at a display scaling. ---

// The layout at 96 DPI: each control's place, and those whose text shows at
// start (the four captions and the button).
struct ControlPlace {
    int id;
    int left, top, width, height;
};
extern const ControlPlace kPlaces[9];
extern const int kTextControls[5];

int Scaled(int pixels, int dpi);  // as the program scales its layout: to the nearest pixel
RECT ScreenRectOf(HWND window);
RECT ClientPlaceOf(HWND control, HWND parent);
LOGFONTA StockGuiFont();  // this process's DEFAULT_GUI_FONT
// The size a text takes in the stock GUI font made lfHeight high.
SIZE TextSize(const std::string& text, long lfHeight);

// The window's outer size and every control's place scaled to dpi, each
// control inside the client area, and each text that shows at start within
// its control in the font of that height.
CheckOutcome CheckLaidOutAt(const ProgramUnderTest& program, int dpi, long fontHeight);

// The same at this machine's scaling: the DPI the window has, and the
// system's GUI font at it.
CheckOutcome CheckWindowAtThisScaling(const char* exe);

// --- Brief holds and the delay to the labels, measured. ---

// Holds of 2, 5, 10, 20 and 50 ms by windows of this process, with the
// driver's own witness hook beside the program: each length's holds that
// left their line. It fails on a wrong line, a line of no window of the run,
// or a hold of 5 ms or more that stayed brief and that the witness saw but
// the program missed (a miss the witness shares is the machine's).
// With spinnerCommandLine, on a busy machine (CpuLoad): then only the holds
// that stayed brief prove anything, and their count is said too.
CheckOutcome CheckCapture(const char* exe, const std::string& spinnerCommandLine = "");

// Flips between two windows of this process, timed from the flip to the
// handle label: p50, p90 and max. It fails when a flip never reached the
// label, or the median is longer than a turn of the program's poll.
CheckOutcome CheckLatency(const char* exe);

// A Store app opened by the check itself (Settings, through ms-settings:):
// its frame's program is ApplicationFrameHost.exe, and the program names
// the app's own program instead. Skipped where no Store app opens.
CheckOutcome CheckStoreApp(const char* exe);
