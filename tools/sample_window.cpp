// Shows a plain window whose title no ANSI code page holds whole (Chinese,
// Greek, Japanese kana and an emoji), until it is closed. The screenshot
// script puts it in front for QorinSPY to show: a title given on a command
// line would pass through the Unix locale on its way into Wine.
#include <windows.h>

namespace {
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
}
}  // namespace

int main() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = L"QorinSPY.SampleWindow";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"报告 Ελληνικά かな 🙂 - 示例",
                                  WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 60, 420, 300, nullptr, nullptr,
                                  windowClass.hInstance, nullptr);
    if (window == nullptr) return 1;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
}
