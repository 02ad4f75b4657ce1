// The window at display scalings of 100, 125, 150 and 200 %, end to end: the
// test sets the user's DPI (HKCU\Control Panel\Desktop LogPixels, which Wine
// reads when a process starts: no restart of the server is needed), starts
// the program, and checks the outer size and every control's place scaled
// from the 96-DPI layout, each control inside the client area, the font's
// height scaled, and each text fitting its control as it does at 96 DPI. The
// value is put back as it was at the end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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

struct ControlPlace {
    int id;
    int left, top, width, height;  // at 96 DPI
};

const ControlPlace kPlaces[] = {
    {标签1, 16, 8, 64, 24},     {标签_句柄, 96, 8, 250, 24}, {标签4, 16, 35, 64, 24},
    {标签_类名, 96, 35, 250, 24}, {标签2, 16, 65, 64, 24},     {标签_名称, 96, 65, 250, 24},
    {标签3, 16, 98, 64, 24},     {标签_路径, 96, 98, 250, 24}, {按钮1, 19, 136, 336, 40},
};
// The controls whose text shows at start: the four captions and the button.
const int kTextControls[] = {标签1, 标签4, 标签2, 标签3, 按钮1};

int Scaled(int pixels, int dpi) { return (pixels * dpi + 48) / 96; }

RECT ScreenRectOf(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

RECT ClientPlaceOf(HWND control, HWND parent) {
    RECT r = ScreenRectOf(control);
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The height of the font the program draws its texts with, as its test
// build traced it; 0 when it did not.
long TracedFontHeight(const ProgramUnderTest& program) {
    for (const std::string& line : program.Trace()) {
        if (line.rfind("font-height=", 0) == 0) return std::strtol(line.c_str() + 12, nullptr, 10);
    }
    return 0;
}

// The stock GUI font at 96 DPI (this process's), and the same at a height.
LOGFONTA StockGuiFont() {
    LOGFONTA font{};
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    return font;
}

// The size a text takes in the stock GUI font made lfHeight high.
SIZE TextSize(const std::string& text, long lfHeight) {
    LOGFONTA described = StockGuiFont();
    described.lfHeight = lfHeight;
    described.lfWidth = 0;
    HFONT font = CreateFontIndirectA(&described);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE size{};
    const std::wstring wide = Wide(text);
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(font);
    return size;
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

        const RECT outer = ScreenRectOf(main);
        EXPECT_EQ(outer.right - outer.left, Scaled(380, dpi));
        EXPECT_EQ(outer.bottom - outer.top, Scaled(213, dpi));
        EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - Scaled(380, dpi)) / 2) << "centred";
        EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - Scaled(213, dpi)) / 2);
        RECT client{};
        GetClientRect(main, &client);
        for (const ControlPlace& place : kPlaces) {
            SCOPED_TRACE(testing::Message() << "control " << place.id);
            const RECT r = ClientPlaceOf(program.Control(place.id), main);
            EXPECT_EQ(r.left, Scaled(place.left, dpi));
            EXPECT_EQ(r.top, Scaled(place.top, dpi));
            EXPECT_EQ(r.right - r.left, Scaled(place.width, dpi));
            EXPECT_EQ(r.bottom - r.top, Scaled(place.height, dpi));
            EXPECT_TRUE(r.right <= client.right && r.bottom <= client.bottom) << "cut off by the frame";
        }

        // The texts in the program's font: its height scaled like the stock
        // font's, and each text filling its control as much as at 96 DPI.
        const long height = TracedFontHeight(program);
        const long stockAt96 = StockGuiFont().lfHeight;
        EXPECT_EQ(height, (stockAt96 * dpi - 48) / 96) << "the stock font's height at 96 DPI is " << stockAt96;
        for (int id : kTextControls) {
            SCOPED_TRACE(testing::Message() << "text of control " << id);
            const RECT r = ClientPlaceOf(program.Control(id), main);
            const SIZE text = TextSize(WindowText(program.Control(id)), height);
            EXPECT_LE(text.cx, r.right - r.left) << "the text is cut off";
            EXPECT_LE(text.cy, r.bottom - r.top) << "the text is cut off";
            const double filled = static_cast<double>(text.cx) / (r.right - r.left);
            if (dpi == 96) {
                filledAt96[id] = filled;
                continue;
            }
            EXPECT_NEAR(filled, filledAt96[id], 0.08) << "the text fills its control as at 96 DPI";
        }

        // A DPI change announced by anyone but the system changes nothing.
        DWORD_PTR ignored = 0;
        SendMessageTimeoutA(main, WM_DPICHANGED, MAKEWPARAM(dpi * 2, dpi * 2), 0, SMTO_BLOCK, 5000, &ignored);
        const RECT after = ScreenRectOf(main);
        EXPECT_TRUE(EqualRect(&after, &outer)) << "a sent WM_DPICHANGED moved or sized the window";

        PostMessageA(main, WM_CLOSE, 0, 0);
        ASSERT_TRUE(program.WaitForExit()) << "the program did not end";
        EXPECT_EQ(program.ExitCode(), 0u);
    }
}
