// The window laid out at the DPI of its monitor (the manifest declares
// per-monitor awareness): the layout is in pixels at 96 DPI, and its sizes,
// the stock font and the icons are made for the DPI the window is laid out
// at. And the monitors' work areas, where the title bar must stay in reach.
#include "toolkit/window_scaling.h"

#include "platform/win32_api.h"
#include "support/test_hooks.h"

namespace {

int g_systemDpi = kLayoutDpi;     // the DPI of the stock font and the system metrics
int g_laidOutDpi = kLayoutDpi;    // the DPI the window is laid out at
int g_announcedDpi = kLayoutDpi;  // what WM_DPICHANGED said last

HINSTANCE Instance() { return win32::GetModuleHandleA(nullptr); }

int SystemDpi() {
    HDC screen = win32::GetDC(nullptr);
    const int dpi = screen != nullptr ? win32::GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen != nullptr) win32::ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : kLayoutDpi;
}

// A font or icon we made, deleted when replaced or when the program ends.
template <typename Handle, typename Deleter, Deleter& kDelete>
class OwnedGdi {
public:
    OwnedGdi() = default;
    explicit OwnedGdi(Handle handle) : handle_(handle) {}
    ~OwnedGdi() { Reset(); }
    OwnedGdi(const OwnedGdi&) = delete;
    OwnedGdi& operator=(const OwnedGdi&) = delete;
    OwnedGdi& operator=(OwnedGdi&& other) {
        if (this != &other) {
            Reset();
            handle_ = other.handle_;
            other.handle_ = nullptr;
        }
        return *this;
    }
    Handle Get() const { return handle_; }

private:
    void Reset() {
        if (handle_ != nullptr) kDelete(handle_);
        handle_ = nullptr;
    }
    Handle handle_ = nullptr;
};
using OwnedFont = OwnedGdi<HGDIOBJ, decltype(win32::DeleteObject), win32::DeleteObject>;
using OwnedIcon = OwnedGdi<HICON, decltype(win32::DestroyIcon), win32::DestroyIcon>;

OwnedFont g_scaledFont;  // the stock font at the laid-out DPI, when that is not the system's
OwnedIcon g_icons[2];    // big and small

OwnedFont GuiFontFor(int dpi) {
    if (dpi == g_systemDpi) return OwnedFont();
    LOGFONTW font{};
    if (win32::GetObjectW(win32::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font) != sizeof font) {
        return OwnedFont();  // the stock font unscaled is better than none
    }
    font.lfHeight = (font.lfHeight * dpi - g_systemDpi / 2) / g_systemDpi;  // negative: character height
    font.lfWidth = 0;
    return OwnedFont(win32::CreateFontIndirectW(&font));
}

ScreenRect FromRect(const RECT& r) {
    return {static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right), static_cast<int>(r.bottom)};
}

constexpr int kMaxMonitors = 16;

struct WorkAreas {
    ScreenRect areas[kMaxMonitors];
    int count = 0;
};

BOOL CALLBACK AddWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM collected) {
    auto* found = reinterpret_cast<WorkAreas*>(collected);  // our own, passed below
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (found->count < kMaxMonitors && win32::GetMonitorInfoW(monitor, &info)) {
        found->areas[found->count++] = FromRect(info.rcWork);
    }
    return TRUE;
}

ScreenRect PrimaryWorkArea() {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (win32::GetMonitorInfoW(win32::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info)) {
        return FromRect(info.rcWork);
    }
    return {0, 0, win32::GetSystemMetrics(SM_CXSCREEN), win32::GetSystemMetrics(SM_CYSCREEN)};
}

// From the window's top to its client area: the frame's top edge and the title bar.
int TitleBarHeight(HWND window, const ScreenRect& outer) {
    POINT clientTop{0, 0};
    if (!win32::ClientToScreen(window, &clientTop)) return 1;
    return clientTop.y - outer.top;
}

}  // namespace

namespace toolkit_internal {

void StartScaling() {
    g_systemDpi = SystemDpi();
    g_laidOutDpi = g_systemDpi;
    g_announcedDpi = g_systemDpi;
}

int LaidOutDpi() { return g_laidOutDpi; }

void SetLaidOutDpi(int dpi, void (*giveFont)(HFONT font)) {
    g_laidOutDpi = dpi;
    OwnedFont font = GuiFontFor(dpi);
    giveFont(font.Get() != nullptr ? static_cast<HFONT>(font.Get())
                                   : static_cast<HFONT>(win32::GetStockObject(DEFAULT_GUI_FONT)));
    g_scaledFont = static_cast<OwnedFont&&>(font);  // the old one is no longer given to anything
}

int Scaled(int pixels) { return ScaledToDpi(pixels, g_laidOutDpi); }

bool UsableDpi(int dpi) { return dpi >= kLayoutDpi / 2 && dpi <= kLayoutDpi * 8; }

bool SystemGivesWindowDpi() { return !TestHidesDpiForWindow() && win32::GetDpiForWindow.Get() != nullptr; }

int WindowDpi(HWND window) {
    if (!SystemGivesWindowDpi()) return g_announcedDpi;
    const int dpi = TestMonitorDpi(static_cast<int>(win32::GetDpiForWindow.Get()(window)));
    return dpi > 0 ? dpi : g_laidOutDpi;
}

void NoteAnnouncedDpi(int dpi) {
    if (UsableDpi(dpi)) g_announcedDpi = dpi;
}

HFONT GuiFont() {
    if (g_scaledFont.Get() != nullptr) return static_cast<HFONT>(g_scaledFont.Get());
    return static_cast<HFONT>(win32::GetStockObject(DEFAULT_GUI_FONT));
}

// Each size from the icon group for what it is, not one scaled by the system.
// The metrics are the system DPI's; on a monitor of another DPI, scaled.
void SetIcons(HWND window, const char16_t* iconGroup) {
    const struct {
        WPARAM which;
        int widthMetric, heightMetric;
    } sizes[] = {{ICON_BIG, SM_CXICON, SM_CYICON}, {ICON_SMALL, SM_CXSMICON, SM_CYSMICON}};
    for (int i = 0; i < 2; ++i) {
        const auto& size = sizes[i];
        HANDLE icon = win32::LoadImageW(Instance(), win32::Wide(iconGroup), IMAGE_ICON,
                                        win32::GetSystemMetrics(size.widthMetric) * g_laidOutDpi / g_systemDpi,
                                        win32::GetSystemMetrics(size.heightMetric) * g_laidOutDpi / g_systemDpi,
                                        LR_DEFAULTCOLOR);
        win32::SendMessageW(window, WM_SETICON, size.which, reinterpret_cast<LPARAM>(icon));
        g_icons[i] = OwnedIcon(static_cast<HICON>(icon));  // the one it replaces is no longer shown
    }
}

ScreenRect OuterRect(HWND window) {
    RECT outer{};
    win32::GetWindowRect(window, &outer);
    return FromRect(outer);
}

std::intptr_t MonitorOf(const ScreenRect& window) {
    const RECT r = {window.left, window.top, window.right, window.bottom};
    return reinterpret_cast<std::intptr_t>(win32::MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST));
}

void KeepTitleBarReachable(HWND window) {
    if (win32::IsIconic(window)) return;
    const ScreenRect outer = OuterRect(window);
    WorkAreas found;
    win32::EnumDisplayMonitors(nullptr, nullptr, AddWorkArea, reinterpret_cast<LPARAM>(&found));
    if (TitleBarReachable(outer, TitleBarHeight(window, outer), found.areas, found.count)) return;
    const ScreenRect place = CentredIn(PrimaryWorkArea(), outer.Width(), outer.Height());
    win32::SetWindowPos(window, nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace toolkit_internal
