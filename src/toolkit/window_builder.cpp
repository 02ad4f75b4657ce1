// Builds the program's one window from its layout, with self-painting labels
// and native buttons, keeps and paints the labels' texts, and keeps the
// window out of the activation (its title-bar drag: title_bar_drag.cpp).
// The layout is in pixels at 96 DPI; the window is laid out at the DPI of its
// monitor (the manifest declares per-monitor awareness), again when it moves
// to a monitor of another DPI. UI thread only.
#include "platform/fatal_error.h"
#include "platform/win32_api.h"
#include "support/owned_memory.h"
#include "support/test_hooks.h"
#include "toolkit/caption_slots.h"
#include "toolkit/end_claim.h"
#include "toolkit/title_bar_drag.h"
#include "toolkit/window_builder.h"

namespace {

const char16_t* const kLabelClassName = u"QorinSPY.Label";
// Left, vertically centred, one line, "&" shown as itself: 0x0824.
constexpr UINT kLabelTextFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
constexpr DWORD kLabelStyle = WS_CHILD | WS_CLIPSIBLINGS;
constexpr int kMaxControls = 16;

struct LoadedControl {
    ControlId id = 0;
    ControlKind kind = ControlKind::Label;
    HWND window = nullptr;
    Text caption;
};

const WindowLayout* g_layout = nullptr;
HWND g_mainWindow = nullptr;
LoadedControl g_controls[kMaxControls];
int g_controlCount = 0;
bool g_closing = false;       // our own close destroys the window
bool g_handlingClick = false;  // a clicked handler runs (its boxes dispatch messages)

HINSTANCE Instance() { return win32::GetModuleHandleA(nullptr); }

LoadedControl* ControlByWindow(HWND window) {
    for (int i = 0; i < g_controlCount; ++i) {
        if (g_controls[i].window == window) return &g_controls[i];
    }
    return nullptr;
}

// --- Display scaling ---

constexpr int kLayoutDpi = 96;  // the DPI the layout's pixels are for
int g_systemDpi = kLayoutDpi;   // the DPI of the stock font and the system metrics
int g_dpi = kLayoutDpi;         // the DPI the window is laid out at

// A layout size at the window's DPI, rounded to the nearest pixel.
int Scaled(int pixels) { return (pixels * g_dpi + kLayoutDpi / 2) / kLayoutDpi; }

int SystemDpi() {
    HDC screen = win32::GetDC(nullptr);
    const int dpi = screen != nullptr ? win32::GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen != nullptr) win32::ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : kLayoutDpi;
}

// The window's DPI as the system keeps it (Windows 10 1607 and later); before
// that, the one the caller has (the system's, or what WM_DPICHANGED said).
int WindowDpi(HWND window, int otherwise) {
    win32::GetDpiForWindowFn* getDpi = win32::GetDpiForWindow.Get();
    const int dpi = getDpi != nullptr ? static_cast<int>(getDpi(window)) : 0;
    return dpi > 0 ? dpi : otherwise;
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

OwnedFont g_scaledFont;  // the stock font at the window's DPI, when that is not the system's
OwnedIcon g_icons[2];    // big and small

// The stock font is made for the system's DPI: used as it is there (so at
// 96 DPI everything stays as it always was), scaled on another monitor.
HFONT GuiFont() {
    if (g_scaledFont.Get() != nullptr) return static_cast<HFONT>(g_scaledFont.Get());
    return static_cast<HFONT>(win32::GetStockObject(DEFAULT_GUI_FONT));
}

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

void DrawLabel(HWND window, HDC dc) {
    RECT area;
    win32::GetClientRect(window, &area);
    win32::FillRect(dc, &area, win32::GetSysColorBrush(COLOR_BTNFACE));
    const LoadedControl* label = ControlByWindow(window);
    if (label != nullptr && !label->caption.empty()) {
        HGDIOBJ previousFont = win32::SelectObject(dc, GuiFont());
        win32::SetBkMode(dc, TRANSPARENT);
        win32::SetTextColor(dc, RGB(0, 0, 0));
        win32::DrawTextW(dc, win32::Wide(label->caption.c_str()), -1, &area, kLabelTextFormat);
        win32::SelectObject(dc, previousFont);
    }
}

LRESULT CALLBACK LabelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        return 1;  // the paint fills the whole label
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = win32::BeginPaint(window, &paint);
        DrawLabel(window, dc);
        win32::EndPaint(window, &paint);
        return 0;
    }
    case WM_PRINTCLIENT:  // a handle that is no device context only makes the drawing fail
        DrawLabel(window, reinterpret_cast<HDC>(wParam));
        return 0;
    default:
        return win32::DefWindowProcW(window, message, wParam, lParam);
    }
}

// A click counts only when it comes from one of our buttons, on an enabled
// window (a box of ours disables it), while no end is under way and no other
// click is being handled: the command runs once at a time.
void RaiseClicked(HWND window, ControlId id, HWND source) {
    if (EndClaimed() || g_handlingClick || !win32::IsWindowEnabled(window) ||
        g_layout == nullptr || g_layout->clicked == nullptr) {
        return;
    }
    const LoadedControl* control = ControlByWindow(source);
    if (control == nullptr || control->kind != ControlKind::Button || control->id != id) return;
    g_handlingClick = true;
    g_layout->clicked(id);
    g_handlingClick = false;
}

void ApplyDpi(HWND window, int announcedDpi);

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_MOUSEACTIVATE:
        // The window never takes the activation, not even on a click: the
        // extended style alone does not stop every system from activating it.
        return MA_NOACTIVATE;
    case WM_NCLBUTTONDOWN:
        if (wParam != HTCAPTION) break;
        StartTitleBarDrag(window);
        return 0;
    case WM_NCLBUTTONDBLCLK:
        if (wParam == HTCAPTION) return 0;  // no maximise box: nothing to toggle
        break;
    case WM_MOUSEMOVE:
        if (!TitleBarDragActive()) break;
        FollowTitleBarDrag(window, wParam);
        return 0;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
        if (!TitleBarDragActive()) break;
        FinishTitleBarDrag(window);
        return 0;
    case WM_CAPTURECHANGED:
        DropTitleBarDrag();
        return 0;
    case WM_DPICHANGED:
        ApplyDpi(window, LOWORD(wParam));
        return 0;
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_MINIMIZE:
            // Minimised and restored without taking the activation, and
            // without handing it to some other window either.
            win32::ShowWindow(window, SW_SHOWMINNOACTIVE);
            return 0;
        case SC_RESTORE:
            if (win32::IsIconic(window)) win32::ShowWindow(window, SW_SHOWNOACTIVATE);
            return 0;
        case SC_MOVE:
        case SC_SIZE:
        case SC_MAXIMIZE:
            // The system's move and size loops, and maximising, activate the
            // window; the title-bar drag above moves it without. Move is not
            // in the menu; these come only from another program.
            return 0;
        default:
            break;  // the menu itself, Close: the system's, which leave the activation alone
        }
        break;
    case WM_ERASEBKGND: {
        RECT area;
        win32::GetClientRect(window, &area);
        win32::FillRect(reinterpret_cast<HDC>(wParam), &area, win32::GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) {
            RaiseClicked(window, static_cast<ControlId>(LOWORD(wParam)), reinterpret_cast<HWND>(lParam));
        }
        return 0;
    case WM_CLOSE:
        // The user's close: never once the program ends, nor while a box of
        // ours has the window disabled (no user can reach it then).
        if (EndClaimed() || !win32::IsWindowEnabled(window)) return 0;
        g_closing = true;
        win32::DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        if (!g_closing) return 0;  // not ours: the window is not going away
        g_mainWindow = nullptr;
        g_controlCount = 0;
        // Wakes the message loop, which ends once it finds the window gone
        // (a quit alone, which anyone can post, ends nothing).
        win32::PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return win32::DefWindowProcW(window, message, wParam, lParam);
}

// Registered as Unicode classes: a window of an ANSI class would pass every
// text through the system's code page on its way to the label or title bar.
bool RegisterClassOnce(const char16_t* name, WNDPROC procedure, UINT style) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    if (win32::GetClassInfoExW(Instance(), win32::Wide(name), &windowClass)) return true;
    windowClass = WNDCLASSEXW{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = style;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = Instance();
    windowClass.hCursor = win32::LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(win32::GetStockObject(NULL_BRUSH));  // we paint
    windowClass.lpszClassName = win32::Wide(name);
    return win32::RegisterClassExW(&windowClass) != 0;
}

HWND CreateControl(const ControlLayout& control) {
    const bool isButton = control.kind == ControlKind::Button;
    HWND window = win32::CreateWindowExW(
        0, isButton ? L"BUTTON" : win32::Wide(kLabelClassName), win32::Wide(control.text != nullptr ? control.text : u""),
        isButton ? control.style : kLabelStyle, Scaled(control.left), Scaled(control.top),
        Scaled(control.width), Scaled(control.height),
        g_mainWindow, reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id)),
        Instance(), nullptr);
    if (window != nullptr) {
        win32::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(GuiFont()), FALSE);
    }
    return window;
}

// Each size from the icon group for what it is, not one scaled by the system.
// The metrics are the system DPI's; on a monitor of another DPI, scaled.
void SetIcons(const char16_t* iconGroup) {
    const struct {
        WPARAM which;
        int widthMetric, heightMetric;
    } sizes[] = {{ICON_BIG, SM_CXICON, SM_CYICON}, {ICON_SMALL, SM_CXSMICON, SM_CYSMICON}};
    for (int i = 0; i < 2; ++i) {
        const auto& size = sizes[i];
        HANDLE icon = win32::LoadImageW(Instance(), win32::Wide(iconGroup), IMAGE_ICON,
                                        win32::GetSystemMetrics(size.widthMetric) * g_dpi / g_systemDpi,
                                        win32::GetSystemMetrics(size.heightMetric) * g_dpi / g_systemDpi,
                                        LR_DEFAULTCOLOR);
        win32::SendMessageW(g_mainWindow, WM_SETICON, size.which, reinterpret_cast<LPARAM>(icon));
        g_icons[i] = OwnedIcon(static_cast<HICON>(icon));  // the one it replaces is no longer shown
    }
}

// The window's outer size and the controls' places at its DPI, around the
// centre it has; the font and icons made for that DPI.
void ApplyDpi(HWND window, int announcedDpi) {
    // Anyone may send this message: the DPI is the system's word where it
    // can be had, and the message's rectangle (a pointer) is not read.
    const int dpi = WindowDpi(window, announcedDpi);
    if (dpi == g_dpi || dpi < kLayoutDpi / 2 || dpi > kLayoutDpi * 8 || g_layout == nullptr) return;
    ScaleTitleBarDragGrip(g_dpi, dpi);
    g_dpi = dpi;
    RECT outer;
    win32::GetWindowRect(window, &outer);
    const int width = Scaled(g_layout->width);
    const int height = Scaled(g_layout->height);
    win32::SetWindowPos(window, nullptr, (outer.left + outer.right - width) / 2,
                        (outer.top + outer.bottom - height) / 2, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE);
    OwnedFont font = GuiFontFor(dpi);
    HFONT shown = font.Get() != nullptr ? static_cast<HFONT>(font.Get())
                                        : static_cast<HFONT>(win32::GetStockObject(DEFAULT_GUI_FONT));
    win32::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(shown), FALSE);
    for (int i = 0; i < g_controlCount && i < g_layout->controlCount; ++i) {
        const ControlLayout& control = g_layout->controls[i];
        win32::SendMessageW(g_controls[i].window, WM_SETFONT, reinterpret_cast<WPARAM>(shown), FALSE);
        win32::SetWindowPos(g_controls[i].window, nullptr, Scaled(control.left), Scaled(control.top),
                            Scaled(control.width), Scaled(control.height), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    g_scaledFont = static_cast<OwnedFont&&>(font);  // the old one is no longer selected anywhere
    SetIcons(g_layout->iconGroup);
    win32::InvalidateRect(window, nullptr, TRUE);
}

[[noreturn]] void LoadFailed() { FatalRuntimeError(u"载入启动窗口失败"); }

}  // namespace

namespace toolkit_internal {

HWND MainWindow() { return g_mainWindow; }

void ApplyLabelCaption(ControlId id, const char16_t* text) {
    for (int i = 0; i < g_controlCount; ++i) {
        LoadedControl& control = g_controls[i];
        if (control.id != id || control.kind != ControlKind::Label) continue;
        control.caption = TextOf(text);
        win32::SetWindowTextW(control.window, win32::Wide(control.caption.c_str()));
        win32::InvalidateRect(control.window, nullptr, FALSE);
        return;
    }
}

void ApplyWaitingCaptions() {
    if (EndClaimed()) return;  // left in their slots: nothing is shown any more
    TakeWaitingCaptions(ApplyLabelCaption);
}

bool HandleWindowKey(const MSG& message) {
    if (message.message != WM_KEYDOWN || message.wParam != VK_ESCAPE || g_mainWindow == nullptr) return false;
    if (message.hwnd != g_mainWindow && !win32::IsChild(g_mainWindow, message.hwnd)) return false;
    // Esc closes the window exactly as its close box does.
    win32::PostMessageW(g_mainWindow, WM_SYSCOMMAND, SC_CLOSE, 0);
    return true;
}

}  // namespace toolkit_internal

std::uintptr_t NativeWindowHandle() { return reinterpret_cast<std::uintptr_t>(g_mainWindow); }

void LoadWindow(const WindowLayout& layout) {
    g_layout = &layout;
    if (!RegisterClassOnce(layout.className, MainWindowProc, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS) ||
        !RegisterClassOnce(kLabelClassName, LabelProc, CS_HREDRAW | CS_VREDRAW)) {
        LoadFailed();
    }

    // Centred on the primary screen; the divisions truncate toward zero.
    g_systemDpi = SystemDpi();
    g_dpi = g_systemDpi;
    int width = Scaled(layout.width);
    int height = Scaled(layout.height);
    g_mainWindow = win32::CreateWindowExW(0, win32::Wide(layout.className), win32::Wide(layout.title), layout.style,
                                          (win32::GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                                          (win32::GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height,
                                          nullptr, nullptr, Instance(), nullptr);
    if (g_mainWindow == nullptr) LoadFailed();

    // The primary screen's DPI may have changed since the system's was set.
    const int dpi = WindowDpi(g_mainWindow, g_systemDpi);
    if (dpi != g_dpi) {
        g_dpi = dpi;
        width = Scaled(layout.width);
        height = Scaled(layout.height);
        g_scaledFont = GuiFontFor(dpi);
        win32::SetWindowPos(g_mainWindow, nullptr, (win32::GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                            (win32::GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height,
                            SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RECT outer;
    win32::GetWindowRect(g_mainWindow, &outer);
    if (outer.right - outer.left != width || outer.bottom - outer.top != height) {
        win32::SetWindowPos(g_mainWindow, nullptr, 0, 0, width, height,
                            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // The system's Move would start its move loop, which activates the
    // window; the window is moved by dragging its title bar instead.
    win32::DeleteMenu(win32::GetSystemMenu(g_mainWindow, FALSE), SC_MOVE, MF_BYCOMMAND);

    SetIcons(layout.iconGroup);
    win32::SendMessageW(g_mainWindow, WM_SETFONT, reinterpret_cast<WPARAM>(GuiFont()), FALSE);
    TestTraceFontHeight(GuiFont());
    win32::SetWindowPos(g_mainWindow, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);

    g_controlCount = 0;
    for (int i = 0; i < layout.controlCount && i < kMaxControls; ++i) {
        const ControlLayout& control = layout.controls[i];
        HWND window = CreateControl(control);
        if (window == nullptr) LoadFailed();
        LoadedControl& loaded = g_controls[g_controlCount++];
        loaded.id = control.id;
        loaded.kind = control.kind;
        loaded.window = window;
        loaded.caption = TextOf(control.text);
    }
    for (int i = 0; i < g_controlCount; ++i) win32::ShowWindow(g_controls[i].window, SW_SHOWNA);

    if (layout.created != nullptr) layout.created();

    // Not shown over the box of a fatal error that a worker already met.
    if (EndClaimed()) return;
    // Shown without activation: a window shown activating takes the
    // foreground at once, which is exactly what the program watches.
    win32::ShowWindow(g_mainWindow, SW_SHOWNA);
}
