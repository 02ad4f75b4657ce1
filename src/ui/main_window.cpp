#include "ui/main_window.h"

#include <cstdint>

#include "platform/win32_api.h"
#include "ui/copy_info_command.h"
#include "ui/main_window_controls.h"
#include "ui/workers.h"

namespace {

constexpr std::uint32_t kWindowStyle = 0x02CA0000;  // overlapped, caption, system menu, minimise box, clip children
constexpr std::uint32_t kButtonStyle = 0x44012F00;  // child, clip siblings, tab stop, centred multi-line push button

const ControlLayout kControls[] = {
    {标签1, ControlKind::Label, 16, 8, 64, 24, u"窗口句柄：", 0},
    {标签_句柄, ControlKind::Label, 96, 8, 250, 24, u"", 0},
    {标签4, ControlKind::Label, 16, 35, 64, 24, u"窗体类名：", 0},
    {标签_类名, ControlKind::Label, 96, 35, 250, 24, u"", 0},
    {标签2, ControlKind::Label, 16, 65, 64, 24, u"窗口名称：", 0},
    {标签_名称, ControlKind::Label, 96, 65, 250, 24, u"", 0},
    {标签3, ControlKind::Label, 16, 98, 64, 24, u"程序路径：", 0},
    {标签_路径, ControlKind::Label, 96, 98, 250, 24, u"", 0},
    {按钮1, ControlKind::Button, 19, 136, 336, 40, u"复制信息", kButtonStyle},
};

void MainWindowClicked(ControlId control) {
    if (control == 按钮1) CopyInfoCommand();
}

}  // namespace

const WindowLayout MainWindow = {
    u"QorinSPY",
    u" Qorin - 焦点窗口跟踪检测",
    380,
    213,
    kWindowStyle,
    u"DEFAULT_ICON",
    kControls,
    static_cast<int>(sizeof kControls / sizeof kControls[0]),
    MainWindowCreated,
    MainWindowClicked,
};


void MainWindowCreated() {
    HWND window = reinterpret_cast<HWND>(NativeWindowHandle());
    // Never activated, so watching or clicking it leaves the foreground where
    // it was; and still on the taskbar, which the no-activate style alone would
    // take away, so a minimised window can be restored.
    const LONG extendedStyle = win32::GetWindowLongW(window, GWL_EXSTYLE);
    win32::SetWindowLongW(window, GWL_EXSTYLE, extendedStyle | WS_EX_NOACTIVATE | WS_EX_APPWINDOW);

    StartWorkers({标签_句柄, 标签_类名, 标签_名称, 标签_路径, SetLabelCaption});
}
