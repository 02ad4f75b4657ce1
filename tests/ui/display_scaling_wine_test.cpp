// The window at display scalings of 100, 125, 150 and 200 %, end to end: the
// test sets the user's DPI (HKCU\Control Panel\Desktop LogPixels, which Wine
// reads when a process starts: no restart of the server is needed), starts
// the program, and checks the outer size and every control's place scaled
// from the 96-DPI layout, each control inside the client area, the font as
// tall as the system's own GUI font at that DPI, and each text fitting its
// control as it does at 96 DPI. The value is put back as it was at the end.
//
// Wine gives every monitor the same DPI, so the change of DPI that a move to
// another monitor brings is made by the test build (QORINSPY_TEST_MONITOR_DPI:
// the window's first move takes it onto a monitor of that DPI, and it gets
// the system's WM_DPICHANGED). And the monitors and work areas change under
// the window: its title bar, put out of reach, comes back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "checks.h"
#include "program_driver.h"
#include "wine_test_support.h"
#include "ui/main_window_controls.h"

namespace {

const char* const kDesktopKey = "Control Panel\\Desktop";

// Sets LogPixels for the test's length and puts back what was there (or
// nothing) when it ends.
class LogPixelsSetting {
public:
    LogPixelsSetting() {
        DWORD size = sizeof saved_;
        hadValue_ = RegGetValueA(HKEY_CURRENT_USER, kDesktopKey, "LogPixels", RRF_RT_REG_DWORD, nullptr,
                                 &saved_, &size) == ERROR_SUCCESS;
    }
    ~LogPixelsSetting() {
        if (hadValue_) {
            Set(saved_);
        } else {
            RegDeleteKeyValueA(HKEY_CURRENT_USER, kDesktopKey, "LogPixels");
        }
    }
    LogPixelsSetting(const LogPixelsSetting&) = delete;
    LogPixelsSetting& operator=(const LogPixelsSetting&) = delete;

    bool Set(DWORD dpi) const {
        return RegSetKeyValueA(HKEY_CURRENT_USER, kDesktopKey, "LogPixels", REG_DWORD, &dpi, sizeof dpi) ==
               ERROR_SUCCESS;
    }

private:
    bool hadValue_ = false;
    DWORD saved_ = 0;
};

// The height of the font the program draws its texts with now, as its test
// build last traced it (at the start and at each change of DPI); 0: never.
long TracedFontHeight(const ProgramUnderTest& program) {
    long height = 0;
    for (const std::string& line : program.Trace()) {
        if (line.rfind("font-height=", 0) == 0) height = std::strtol(line.c_str() + 12, nullptr, 10);
    }
    return height;
}

// Where the drag took hold of the window, from its top left, as the program
// saw the press (Wine may give it the pointer where it was a moment before
// the press); false: no drag.
bool TracedDragHold(const ProgramUnderTest& program, POINT& hold) {
    for (const std::string& line : program.Trace()) {
        if (line.rfind("drag-hold=", 0) == 0) return std::sscanf(line.c_str() + 10, "%ld,%ld", &hold.x, &hold.y) == 2;
    }
    return false;
}

// The rectangle the test build's monitor change suggested; false: none yet.
bool TracedSuggestion(const ProgramUnderTest& program, RECT& suggested) {
    for (const std::string& line : program.Trace()) {
        if (line.rfind("dpi-suggested=", 0) == 0) {
            return std::sscanf(line.c_str() + 14, "%ld,%ld,%ld,%ld", &suggested.left, &suggested.top,
                               &suggested.right, &suggested.bottom) == 4;
        }
    }
    return false;
}

// The height of the system's own GUI font in a process started at the DPI
// now set: a child of this test reports it as its exit code.
int StockFontHeightChild() {
    LOGFONTA font{};
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    return static_cast<int>(-font.lfHeight);
}
const ChildRegistration g_stockFontChild("stock-font-height", StockFontHeightChild);

long SystemGuiFontHeight() {
    ChildProcess child;
    if (!child.Start(ChildCommandLine("stock-font-height")) || !child.WaitForExit(20000)) return 0;
    return -static_cast<long>(child.ExitCode());
}

// Every control at its layout place scaled to dpi, inside the client area, and
// each text that shows at start within its control in the font of that height.
void ExpectLaidOutAt(const ProgramUnderTest& program, int dpi, long fontHeight) {
    ExpectPasses(CheckLaidOutAt(program, dpi, fontHeight));
}

}  // namespace

TEST(DisplayScaling, LayoutScaledAndTextsFitAt96To192Dpi) {
    const int kDpis[] = {96, 120, 144, 192};  // 96 first: the widths the others are held to
    LogPixelsSetting setting;
    double filledAt96[按钮1 + 1] = {};
    for (int dpi : kDpis) {
        SCOPED_TRACE(testing::Message() << dpi << " DPI");
        ASSERT_TRUE(setting.Set(static_cast<DWORD>(dpi)));
        ProgramUnderTest program;
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(program.WaitForWindow()) << "the window did not show";
        HWND main = program.Main();

        // The window and its controls as the check kit sees them, in the
        // program's font: as tall as the system's GUI font at that DPI.
        const RECT outer = ScreenRectOf(main);
        EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - Scaled(380, dpi)) / 2) << "centred";
        EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - Scaled(213, dpi)) / 2);
        const long height = TracedFontHeight(program);
        EXPECT_EQ(height, SystemGuiFontHeight()) << "the system's GUI font at 96 DPI: " << StockGuiFont().lfHeight;
        ExpectLaidOutAt(program, dpi, height);

        // Each text filling its control as much as at 96 DPI.
        for (int id : kTextControls) {
            SCOPED_TRACE(testing::Message() << "text of control " << id);
            const RECT r = ClientPlaceOf(program.Control(id), main);
            const SIZE text = TextSize(WindowText(program.Control(id)), height);
            const double filled = static_cast<double>(text.cx) / (r.right - r.left);
            if (dpi == 96) {
                filledAt96[id] = filled;
                continue;
            }
            EXPECT_NEAR(filled, filledAt96[id], 0.08) << "the text fills its control as at 96 DPI";
        }

        // A DPI change announced by anyone but the system changes nothing.
        // (Its rectangle cannot be forged from here: the system copies it
        // across processes.)
        DWORD_PTR ignored = 0;
        SendMessageTimeoutA(main, WM_DPICHANGED, MAKEWPARAM(dpi * 2, dpi * 2), 0, SMTO_BLOCK, 5000, &ignored);
        const RECT after = ScreenRectOf(main);
        EXPECT_TRUE(EqualRect(&after, &outer)) << "a sent WM_DPICHANGED moved or sized the window";
        EXPECT_TRUE(program.Running()) << "the program ended, exit code " << std::hex << program.ExitCode();

        PostMessageA(main, WM_CLOSE, 0, 0);
        ASSERT_TRUE(program.WaitForExit()) << "the program did not end";
        EXPECT_EQ(program.ExitCode(), 0u);
    }
}

namespace {

struct DpiChange {
    const char* name;
    int startDpi;    // the user's DPI when the program starts
    int monitorDpi;  // the DPI of the monitor it is moved onto
    bool dragged;    // moved by a drag of its title bar; else by another program's SetWindowPos
    bool withoutGetDpiForWindow;  // as on Windows 8.1: the message's DPI, its rectangle unread
};

const DpiChange kDpiChanges[] = {
    {"MovedOnto150Percent", 96, 144, false, false},
    {"MovedFrom150Onto100Percent", 144, 96, false, false},
    {"MovedOnto200PercentWithoutGetDpiForWindow", 96, 192, false, true},
    {"DraggedOnto150Percent", 96, 144, true, false},
};

class DpiChangeTest : public testing::TestWithParam<DpiChange> {};

}  // namespace

// Moved onto a monitor of another DPI, the window is laid out for it: outer
// size, controls, font and texts as if it had started there, never taking
// the foreground. The place: the system's suggestion (which a window of
// another program must not be able to forge: only a change the system
// confirms is read); without GetDpiForWindow, about the window's centre;
// under a drag, where the cursor keeps its hold on the title bar.
TEST_P(DpiChangeTest, LaidOutForTheNewMonitorWithoutTakingTheForeground) {
    const DpiChange& c = GetParam();
    LogPixelsSetting setting;
    ASSERT_TRUE(setting.Set(static_cast<DWORD>(c.monitorDpi)));
    const long expectedFont = SystemGuiFontHeight();
    ASSERT_NE(expectedFont, 0) << "the system's GUI font at " << c.monitorDpi << " DPI could not be read";
    ASSERT_TRUE(setting.Set(static_cast<DWORD>(c.startDpi)));

    TestWindow user("用户正在使用的窗口");
    ASSERT_TRUE(user.Activate());
    ProgramUnderTest program;
    std::string environment = "QORINSPY_TEST_MONITOR_DPI=" + std::to_string(c.monitorDpi);
    if (c.withoutGetDpiForWindow) environment += "\nQORINSPY_TEST_NO_DPI_FOR_WINDOW=1";
    ASSERT_TRUE(program.Start(environment));
    ASSERT_TRUE(program.WaitForWindow());
    ASSERT_TRUE(program.WaitForLabelsShowing(user.Handle(), "用户正在使用的窗口"));
    HWND main = program.Main();
    const RECT before = ScreenRectOf(main);
    ASSERT_EQ(before.right - before.left, Scaled(380, c.startDpi));

    POINT grab{};
    POINT to{};
    if (c.dragged) {
        // Taken hold of a third of the way along the title bar, dragged in steps.
        grab = {before.left + (before.right - before.left) / 3, before.top + GetSystemMetrics(SM_CYCAPTION) / 2};
        ASSERT_EQ(SendMessageA(main, WM_NCHITTEST, 0, MAKELPARAM(grab.x, grab.y)), HTCAPTION);
        to = {grab.x - 60, grab.y + 40};
        ASSERT_TRUE(DragWithLeftButton(grab, to, 6));
    } else {
        SetWindowPos(main, nullptr, before.left - 40, before.top + 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    const int width = Scaled(380, c.monitorDpi);
    const int height = Scaled(213, c.monitorDpi);
    ASSERT_TRUE(WaitUntil(
        [&] {
            const RECT now = ScreenRectOf(main);
            return now.right - now.left == width && now.bottom - now.top == height;
        },
        10000))
        << "not laid out for the new monitor: " << ScreenRectOf(main).right - ScreenRectOf(main).left << " wide";
    ASSERT_TRUE(program.WaitForPostedMessagesHandled());
    ASSERT_TRUE(WaitForInputHandled(main));

    const RECT outer = ScreenRectOf(main);
    RECT suggested{};
    ASSERT_TRUE(TracedSuggestion(program, suggested)) << "the test build made no change of monitor";
    if (c.dragged) {
        // The cursor keeps its hold on the title bar, scaled with the
        // window, to the pixel: the drag is made on Wine's X display, each
        // step once the window has handled the one before, and the release
        // handled before the place is read (DragWithLeftButton).
        POINT taken{};
        ASSERT_TRUE(TracedDragHold(program, taken)) << "the drag did not take hold";
        EXPECT_EQ(CaptureOf(program.UiThreadId()), nullptr) << "the drag did not end with the release";
        const int hold = Scaled(taken.x, c.monitorDpi);
        EXPECT_EQ(outer.left, to.x - hold) << "the cursor holds the title bar " << to.x - outer.left
                                           << " px from its left, not " << hold << " (taken at " << taken.x << " at "
                                           << c.startDpi << " DPI)";
    } else if (c.withoutGetDpiForWindow) {
        // Its centre where the move put it, within the rounding of a halving.
        const int movedCentreX2 = before.left + before.right - 80;
        const int movedCentreY2 = before.top + before.bottom + 60;
        EXPECT_LE(std::abs(outer.left + outer.right - movedCentreX2), 1) << "not resized about its centre";
        EXPECT_LE(std::abs(outer.top + outer.bottom - movedCentreY2), 1) << "not resized about its centre";
        EXPECT_FALSE(EqualRect(&outer, &suggested)) << "the message's rectangle was read";
    } else {
        EXPECT_TRUE(EqualRect(&outer, &suggested))
            << "at " << outer.left << "," << outer.top << "," << outer.right << "," << outer.bottom << ", suggested "
            << suggested.left << "," << suggested.top << "," << suggested.right << "," << suggested.bottom;
    }
    EXPECT_EQ(TracedFontHeight(program), expectedFont) << "the system's GUI font at " << c.monitorDpi << " DPI";
    ExpectLaidOutAt(program, c.monitorDpi, TracedFontHeight(program));

    EXPECT_FALSE(WaitUntil([&] { return GetForegroundWindow() != user.Handle(); }, 500))
        << "the foreground went to " << ClassName(GetForegroundWindow());
    EXPECT_EQ(program.Label(标签_句柄), HandleText(user.Handle())) << "the program's own window took the focus";
    ExpectFollowsCopiesAndEnds(program, "换了显示器之后");
}

INSTANTIATE_TEST_SUITE_P(Monitors, DpiChangeTest, testing::ValuesIn(kDpiChanges),
                         [](const testing::TestParamInfo<DpiChange>& info) { return std::string(info.param.name); });

namespace {

// Sends the change to every top-level window, as the system does.
void BroadcastDisplayChange() {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(HWND_BROADCAST, WM_DISPLAYCHANGE, 32,
                        MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)), SMTO_ABORTIFHUNG,
                        5000, &ignored);
}

// What Windows broadcasts when a work area changes (a taskbar moved or
// resized). Wine 8's SPI_SETWORKAREA neither broadcasts it nor changes the
// monitors' work areas, so the test sends it itself.
void BroadcastWorkAreaChange() {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, SPI_SETWORKAREA, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
}

struct ScreenChange {
    const char* name;
    void (*broadcast)();
};

const ScreenChange kScreenChanges[] = {
    {"DisplayChange", BroadcastDisplayChange},
    {"WorkAreaChange", BroadcastWorkAreaChange},
};

class ScreenChangeTest : public testing::TestWithParam<ScreenChange> {};

}  // namespace

// Another program (or an unplugged monitor) puts the window where its title
// bar is out of reach; at the next change of the display or of the work
// area it comes back to the middle of the primary monitor's work area,
// without taking the foreground. A title bar within reach stays where it is.
TEST_P(ScreenChangeTest, ATitleBarOutOfReachComesBackWithoutActivation) {
    ASSERT_TRUE(ClearForeground());
    TestWindow user("用户正在使用的窗口");
    ASSERT_TRUE(user.Activate());
    ProgramUnderTest program;
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.WaitForWindow());
    ASSERT_TRUE(program.WaitForLabelsShowing(user.Handle(), "用户正在使用的窗口"));
    HWND main = program.Main();
    const RECT start = ScreenRectOf(main);
    const int width = start.right - start.left;
    const int height = start.bottom - start.top;
    RECT area{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
    const POINT centred = {area.left + (area.right - area.left - width) / 2,
                           area.top + (area.bottom - area.top - height) / 2};
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    const struct {
        const char* name;
        POINT at;
        bool reachable;
    } places[] = {
        {"its title bar above the screen, the rest on it", {100, -40}, false},
        {"all but 100 px off the right edge", {screenWidth - 100, 200}, false},
        {"all but 100 px off the left edge", {100 - width, 200}, false},
        {"below the screen's bottom edge", {100, screenHeight - 10}, false},
        {"where a monitor was", {screenWidth + 500, 300}, false},
        {"more than half on the screen at its right edge", {screenWidth - width * 3 / 4, 100}, true},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.name);
        ASSERT_TRUE(SetWindowPos(main, nullptr, place.at.x, place.at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
        ASSERT_TRUE(program.WaitForPostedMessagesHandled());
        ASSERT_EQ(ScreenRectOf(main).left, place.at.x) << "the test could not put the window there";
        GetParam().broadcast();
        ASSERT_TRUE(program.WaitForPostedMessagesHandled());
        const POINT expected = place.reachable ? place.at : centred;
        EXPECT_TRUE(WaitUntil(
            [&] {
                const RECT now = ScreenRectOf(main);
                return now.left == expected.x && now.top == expected.y;
            },
            3000))
            << "at " << ScreenRectOf(main).left << "," << ScreenRectOf(main).top << ", not " << expected.x << ","
            << expected.y;
        EXPECT_EQ(ScreenRectOf(main).right - ScreenRectOf(main).left, width) << "resized";
        EXPECT_FALSE(WaitUntil([&] { return GetForegroundWindow() != user.Handle(); }, 300))
            << "the foreground went to " << ClassName(GetForegroundWindow());
    }
    EXPECT_EQ(program.Label(标签_句柄), HandleText(user.Handle())) << "the program's own window took the focus";
    ExpectFollowsCopiesAndEnds(program, "屏幕变化之后");
}

INSTANTIATE_TEST_SUITE_P(Changes, ScreenChangeTest, testing::ValuesIn(kScreenChanges),
                         [](const testing::TestParamInfo<ScreenChange>& info) { return std::string(info.param.name); });
