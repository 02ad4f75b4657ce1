// Builds the program's one window from its layout, with self-painting labels
// and native buttons, keeps the labels' texts, and keeps the window out of
// the activation: it is moved by its title bar without ever being activated.
// UI thread only.
#include "platform/fatal_error.h"
#include "platform/win32_api.h"
#include "support/owned_memory.h"
#include "toolkit/toolkit_internal.h"

namespace {

const char* const kLabelClassName = "QorinSPY.Label";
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

// A drag of the window by its title bar, done here rather than by the
// system's move loop, which activates the window it moves.
struct CaptionDrag {
    bool active = false;
    POINT grabbedAt{};      // cursor, screen coordinates
    POINT windowAtGrab{};   // the window's top left then
};

const WindowLayout* g_layout = nullptr;
HWND g_mainWindow = nullptr;
LoadedControl g_controls[kMaxControls];
int g_controlCount = 0;
bool g_closing = false;       // our own close destroys the window
bool g_handlingClick = false;  // a clicked handler runs (its boxes dispatch messages)
CaptionDrag g_drag;

LoadedControl* ControlByWindow(HWND window) {
    for (int i = 0; i < g_controlCount; ++i) {
        if (g_controls[i].window == window) return &g_controls[i];
    }
    return nullptr;
}

HFONT GuiFont() { return static_cast<HFONT>(win32::GetStockObject(DEFAULT_GUI_FONT)); }

void DrawLabel(HWND window, HDC dc) {
    RECT area;
    win32::GetClientRect(window, &area);
    win32::FillRect(dc, &area, win32::GetSysColorBrush(COLOR_BTNFACE));
    const LoadedControl* label = ControlByWindow(window);
    if (label != nullptr && !label->caption.empty()) {
        HGDIOBJ previousFont = win32::SelectObject(dc, GuiFont());
        win32::SetBkMode(dc, TRANSPARENT);
        win32::SetTextColor(dc, RGB(0, 0, 0));
        win32::DrawTextA(dc, label->caption.c_str(), -1, &area, kLabelTextFormat);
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
        return win32::DefWindowProcA(window, message, wParam, lParam);
    }
}

// A click counts only when it comes from one of our buttons, on an enabled
// window (a box of ours disables it), while no end is under way and no other
// click is being handled: the command runs once at a time.
void RaiseClicked(HWND window, ControlId id, HWND source) {
    if (toolkit_internal::EndUnderway() || g_handlingClick || !win32::IsWindowEnabled(window) ||
        g_layout == nullptr || g_layout->clicked == nullptr) {
        return;
    }
    const LoadedControl* control = ControlByWindow(source);
    if (control == nullptr || control->kind != ControlKind::Button || control->id != id) return;
    g_handlingClick = true;
    g_layout->clicked(id);
    g_handlingClick = false;
}

// Where the cursor was when the message being handled was posted.
POINT MessageCursor() {
    const DWORD position = win32::GetMessagePos();
    return {static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
}

void StartCaptionDrag(HWND window) {
    // Only a press of the left button that is really down: another program
    // can post the press, and the window would then stick to the cursor.
    if (win32::GetKeyState(VK_LBUTTON) >= 0) return;
    RECT outer;
    if (!win32::GetWindowRect(window, &outer)) return;
    g_drag.grabbedAt = MessageCursor();
    g_drag.windowAtGrab = {outer.left, outer.top};
    g_drag.active = true;
    win32::SetCapture(window);
}

void FollowCaptionDrag(HWND window) {
    const POINT cursor = MessageCursor();
    win32::SetWindowPos(window, nullptr, g_drag.windowAtGrab.x + cursor.x - g_drag.grabbedAt.x,
                        g_drag.windowAtGrab.y + cursor.y - g_drag.grabbedAt.y, 0, 0,
                        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void EndCaptionDrag() {
    if (!g_drag.active) return;
    g_drag.active = false;
    win32::ReleaseCapture();
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_MOUSEACTIVATE:
        // The window never takes the activation, not even on a click: the
        // extended style alone does not stop every system from activating it.
        return MA_NOACTIVATE;
    case WM_NCLBUTTONDOWN:
        if (wParam != HTCAPTION) break;
        StartCaptionDrag(window);
        return 0;
    case WM_NCLBUTTONDBLCLK:
        if (wParam == HTCAPTION) return 0;  // no maximise box: nothing to toggle
        break;
    case WM_MOUSEMOVE:
        if (!g_drag.active) break;
        if ((wParam & MK_LBUTTON) == 0) {
            EndCaptionDrag();  // released where we did not see it, or never pressed
            return 0;
        }
        FollowCaptionDrag(window);
        return 0;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
        if (!g_drag.active) break;
        FollowCaptionDrag(window);  // the last move may come with the release only
        EndCaptionDrag();
        return 0;
    case WM_CAPTURECHANGED:
        g_drag.active = false;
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
        if (toolkit_internal::EndUnderway() || !win32::IsWindowEnabled(window)) return 0;
        g_closing = true;
        win32::DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        if (!g_closing) return 0;  // not ours: the window is not going away
        g_mainWindow = nullptr;
        g_controlCount = 0;
        toolkit_internal::OnMainWindowGone();
        return 0;
    default:
        break;
    }
    return win32::DefWindowProcA(window, message, wParam, lParam);
}

bool RegisterClassOnce(const char* name, WNDPROC procedure, UINT style) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    if (win32::GetClassInfoExA(toolkit_internal::Instance(), name, &windowClass)) return true;
    windowClass = WNDCLASSEXA{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = style;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = toolkit_internal::Instance();
    windowClass.hCursor = win32::LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(win32::GetStockObject(NULL_BRUSH));  // we paint
    windowClass.lpszClassName = name;
    return win32::RegisterClassExA(&windowClass) != 0;
}

HWND CreateControl(const ControlLayout& control) {
    const bool isButton = control.kind == ControlKind::Button;
    HWND window = win32::CreateWindowExA(
        0, isButton ? "BUTTON" : kLabelClassName, control.text != nullptr ? control.text : "",
        isButton ? control.style : kLabelStyle, control.left, control.top, control.width, control.height,
        g_mainWindow, reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id)),
        toolkit_internal::Instance(), nullptr);
    if (window != nullptr) {
        win32::SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(GuiFont()), FALSE);
    }
    return window;
}

// Each size from the icon group for what it is, not one scaled by the system.
void SetIcons(const char* iconGroup) {
    const struct {
        WPARAM which;
        int widthMetric, heightMetric;
    } sizes[] = {{ICON_BIG, SM_CXICON, SM_CYICON}, {ICON_SMALL, SM_CXSMICON, SM_CYSMICON}};
    for (const auto& size : sizes) {
        HANDLE icon = win32::LoadImageA(toolkit_internal::Instance(), iconGroup, IMAGE_ICON,
                                        win32::GetSystemMetrics(size.widthMetric),
                                        win32::GetSystemMetrics(size.heightMetric), LR_DEFAULTCOLOR);
        win32::SendMessageA(g_mainWindow, WM_SETICON, size.which, reinterpret_cast<LPARAM>(icon));
    }
}

[[noreturn]] void LoadFailed() { FatalRuntimeError("载入启动窗口失败"); }

}  // namespace

namespace toolkit_internal {

HWND MainWindow() { return g_mainWindow; }

void ApplyLabelCaption(ControlId id, const char* text) {
    for (int i = 0; i < g_controlCount; ++i) {
        LoadedControl& control = g_controls[i];
        if (control.id != id || control.kind != ControlKind::Label) continue;
        control.caption = TextOf(text);
        win32::SetWindowTextA(control.window, control.caption.c_str());
        win32::InvalidateRect(control.window, nullptr, FALSE);
        return;
    }
}

bool HandleWindowKey(const MSG& message) {
    if (message.message != WM_KEYDOWN || message.wParam != VK_ESCAPE || g_mainWindow == nullptr) return false;
    if (message.hwnd != g_mainWindow && !win32::IsChild(g_mainWindow, message.hwnd)) return false;
    // Esc closes the window exactly as its close box does.
    win32::PostMessageA(g_mainWindow, WM_SYSCOMMAND, SC_CLOSE, 0);
    return true;
}

}  // namespace toolkit_internal

std::uintptr_t NativeWindowHandle() { return reinterpret_cast<std::uintptr_t>(g_mainWindow); }

int ShowModalBox(std::uintptr_t owner, const char* text, const char* caption, std::uint32_t style,
                 std::uintptr_t (*handBackTo)()) {
    const int answer = win32::MessageBoxA(reinterpret_cast<HWND>(owner), text, caption, style);
    // Closing a box hands the activation to its owner, our window, which
    // must not keep it. Only then: when the user has meanwhile put another
    // window in front, it stays there.
    HWND now = win32::GetForegroundWindow();
    DWORD nowProcess = 0;
    if (now != nullptr) win32::GetWindowThreadProcessId(now, &nowProcess);
    HWND target = handBackTo != nullptr ? reinterpret_cast<HWND>(handBackTo()) : nullptr;
    if (now != nullptr && nowProcess == win32::GetCurrentProcessId() && target != nullptr &&
        win32::IsWindow(target) && win32::IsWindowVisible(target) && win32::IsWindowEnabled(target) &&
        !win32::IsIconic(target)) {
        win32::SetForegroundWindow(target);
    }
    toolkit_internal::ApplyCaptionsLeftWaiting();  // whose notification the box's own loop may have missed
    return answer;
}

void LoadWindow(const WindowLayout& layout) {
    g_layout = &layout;
    if (!RegisterClassOnce(layout.className, MainWindowProc, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS) ||
        !RegisterClassOnce(kLabelClassName, LabelProc, CS_HREDRAW | CS_VREDRAW)) {
        LoadFailed();
    }

    // Centred on the primary screen; the divisions truncate toward zero.
    const int left = (win32::GetSystemMetrics(SM_CXSCREEN) - layout.width) / 2;
    const int top = (win32::GetSystemMetrics(SM_CYSCREEN) - layout.height) / 2;
    g_mainWindow = win32::CreateWindowExA(0, layout.className, layout.caption, layout.style, left, top,
                                          layout.width, layout.height, nullptr, nullptr,
                                          toolkit_internal::Instance(), nullptr);
    if (g_mainWindow == nullptr) LoadFailed();

    RECT outer;
    win32::GetWindowRect(g_mainWindow, &outer);
    if (outer.right - outer.left != layout.width || outer.bottom - outer.top != layout.height) {
        win32::SetWindowPos(g_mainWindow, nullptr, 0, 0, layout.width, layout.height,
                            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // The system's Move would start its move loop, which activates the
    // window; the window is moved by dragging its title bar instead.
    win32::DeleteMenu(win32::GetSystemMenu(g_mainWindow, FALSE), SC_MOVE, MF_BYCOMMAND);

    SetIcons(layout.iconGroup);
    win32::SendMessageA(g_mainWindow, WM_SETFONT, reinterpret_cast<WPARAM>(GuiFont()), FALSE);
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
    if (toolkit_internal::EndUnderway()) return;
    // Shown without activation: a window shown activating takes the
    // foreground at once, which is exactly what the program watches.
    win32::ShowWindow(g_mainWindow, SW_SHOWNA);
}
