// Builds the program's one window from its layout, with self-painting labels
// and native buttons, keeps and paints the labels' texts, and keeps the
// window out of the activation (its title-bar drag: title_bar_drag.cpp). It
// lays the window out again when its DPI changes (the sizes, font and icons
// for a DPI: window_scaling.cpp), and keeps its title bar within reach when
// the monitors or their work areas change. UI thread only.
#include "platform/fatal_error.h"
#include "platform/win32_api.h"
#include "support/owned_memory.h"
#include "support/test_hooks.h"
#include "toolkit/caption_slots.h"
#include "toolkit/end_claim.h"
#include "toolkit/title_bar_drag.h"
#include "toolkit/window_builder.h"
#include "toolkit/window_scaling.h"

using toolkit_internal::GuiFont;
using toolkit_internal::LaidOutDpi;
using toolkit_internal::Scaled;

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

void FollowDrag(HWND window);
void FinishDrag(HWND window);
void OnDpiChanged(HWND window, WPARAM wParam, LPARAM lParam);
void KeepReachable(HWND window);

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
        if ((wParam & MK_LBUTTON) == 0) {
            FinishDrag(window);  // released where we did not see it, or never pressed
            return 0;
        }
        FollowDrag(window);
        return 0;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
        if (!TitleBarDragActive()) break;
        FollowDrag(window);  // the last move may come with the release only
        FinishDrag(window);
        return 0;
    case WM_CAPTURECHANGED:
        if (!TitleBarDragActive()) return 0;
        DropTitleBarDrag();
        FinishDrag(window);
        return 0;
    case WM_DPICHANGED:
        OnDpiChanged(window, wParam, lParam);
        return 0;
    case WM_DISPLAYCHANGE:
        KeepReachable(window);  // a monitor came, went or changed its size
        break;
    case WM_SETTINGCHANGE:
        if (wParam == SPI_SETWORKAREA) KeepReachable(window);  // lParam is not read
        break;
    case WM_WINDOWPOSCHANGED:
        TestMoveOntoOtherMonitor(window);
        break;
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_MINIMIZE:
            // Minimised and restored without taking the activation, and
            // without handing it to some other window either.
            win32::ShowWindow(window, SW_SHOWMINNOACTIVE);
            return 0;
        case SC_RESTORE:
            if (win32::IsIconic(window)) win32::ShowWindow(window, SW_SHOWNOACTIVATE);
            KeepReachable(window);  // the monitors may have changed while it was minimised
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

// --- Changes of DPI, monitors and work areas ---

bool g_reachCheckWaiting = false;  // a change came during the drag: looked at once it ends

void GiveFont(HFONT font) {
    win32::SendMessageW(g_mainWindow, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    for (int i = 0; i < g_controlCount; ++i) {
        win32::SendMessageW(g_controls[i].window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
}

// The window laid out at dpi at place (its outer rectangle): the controls'
// places, the font and the icons for that DPI.
void ApplyDpi(HWND window, int dpi, const ScreenRect& place) {
    toolkit_internal::SetLaidOutDpi(dpi, GiveFont);
    for (int i = 0; i < g_controlCount && i < g_layout->controlCount; ++i) {
        const ControlLayout& control = g_layout->controls[i];
        win32::SetWindowPos(g_controls[i].window, nullptr, Scaled(control.left), Scaled(control.top),
                            Scaled(control.width), Scaled(control.height), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    toolkit_internal::SetIcons(window, g_layout->iconGroup);
    TestTraceFontHeight(GuiFont());
    win32::InvalidateRect(window, nullptr, TRUE);
    // Last: the move may bring the next change of DPI, which then finds
    // everything done for this one.
    win32::SetWindowPos(window, nullptr, place.left, place.top, place.Width(), place.Height(),
                        SWP_NOZORDER | SWP_NOACTIVATE);
}

void KeepReachable(HWND window) {
    if (TitleBarDragActive()) {
        g_reachCheckWaiting = true;  // the cursor holds it now
        return;
    }
    g_reachCheckWaiting = false;
    toolkit_internal::KeepTitleBarReachable(window);
}

// The dragged window to its place for the cursor, laid out again there when
// the place says so (window_placement.h, FollowCursor).
void FollowDrag(HWND window) {
    DragPlace place;
    if (g_layout == nullptr || !TitleBarDragPlace(window, g_layout->width, g_layout->height, place)) return;
    if (place.dpi != LaidOutDpi()) {
        ApplyDpi(window, place.dpi, place.window);
        return;
    }
    win32::SetWindowPos(window, nullptr, place.window.left, place.window.top, 0, 0,
                        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A DPI that waited under the drag is taken about the window's centre.
void FinishDrag(HWND window) {
    EndTitleBarDrag();
    const int dpi = toolkit_internal::WindowDpi(window);
    if (g_layout != nullptr && dpi != LaidOutDpi() && toolkit_internal::UsableDpi(dpi)) {
        ApplyDpi(window, dpi,
                 ResizedAboutCentre(toolkit_internal::OuterRect(window), ScaledToDpi(g_layout->width, dpi),
                                    ScaledToDpi(g_layout->height, dpi)));
        g_reachCheckWaiting = true;
    }
    if (g_reachCheckWaiting) KeepReachable(window);
}

// Anyone may send WM_DPICHANGED. The DPI is the system's word where it can be
// had (GetDpiForWindow): a message that finds it unchanged changes nothing,
// and its rectangle (a pointer) is read only for a change the system made.
// Without that routine (Windows 8.1) the message's DPI is all there is, and
// its rectangle is never read: the window is resized about its centre.
void OnDpiChanged(HWND window, WPARAM wParam, LPARAM lParam) {
    static int depth = 0;  // the system answering our own moves: bounded
    if (g_layout == nullptr || depth > 2) return;
    toolkit_internal::NoteAnnouncedDpi(LOWORD(wParam));
    if (TitleBarDragActive()) {
        ++depth;
        FollowDrag(window);  // the cursor's hold decides where it goes
        --depth;
        return;
    }
    const int dpi = toolkit_internal::WindowDpi(window);
    if (dpi == LaidOutDpi() || !toolkit_internal::UsableDpi(dpi)) return;
    ScreenRect place = ResizedAboutCentre(toolkit_internal::OuterRect(window), ScaledToDpi(g_layout->width, dpi),
                                          ScaledToDpi(g_layout->height, dpi));
    if (toolkit_internal::SystemGivesWindowDpi() && lParam != 0) {
        // The system's suggestion keeps the window under the cursor on the new monitor.
        const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
        place = {static_cast<int>(suggested.left), static_cast<int>(suggested.top),
                 static_cast<int>(suggested.right), static_cast<int>(suggested.bottom)};
    }
    ++depth;
    ApplyDpi(window, dpi, place);
    KeepReachable(window);
    --depth;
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

HWND ButtonWindow(ControlId button) {
    for (int i = 0; i < g_controlCount; ++i) {
        if (g_controls[i].id == button && g_controls[i].kind == ControlKind::Button) return g_controls[i].window;
    }
    return nullptr;
}

const char16_t* LayoutText(ControlId id) {
    if (g_layout == nullptr) return nullptr;
    for (int i = 0; i < g_layout->controlCount; ++i) {
        if (g_layout->controls[i].id == id) return g_layout->controls[i].text;
    }
    return nullptr;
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
    toolkit_internal::StartScaling();
    int width = Scaled(layout.width);
    int height = Scaled(layout.height);
    g_mainWindow = win32::CreateWindowExW(0, win32::Wide(layout.className), win32::Wide(layout.title), layout.style,
                                          (win32::GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                                          (win32::GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height,
                                          nullptr, nullptr, Instance(), nullptr);
    if (g_mainWindow == nullptr) LoadFailed();

    // The primary screen's DPI may have changed since the system's was set.
    const int dpi = toolkit_internal::WindowDpi(g_mainWindow);
    if (dpi != LaidOutDpi() && toolkit_internal::UsableDpi(dpi)) {
        toolkit_internal::SetLaidOutDpi(dpi, GiveFont);
        width = Scaled(layout.width);
        height = Scaled(layout.height);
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
    toolkit_internal::KeepTitleBarReachable(g_mainWindow);

    // The system's Move would start its move loop, which activates the
    // window; the window is moved by dragging its title bar instead.
    win32::DeleteMenu(win32::GetSystemMenu(g_mainWindow, FALSE), SC_MOVE, MF_BYCOMMAND);

    toolkit_internal::SetIcons(g_mainWindow, layout.iconGroup);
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
