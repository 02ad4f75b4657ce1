// The window's scaling, for the window builder (UI thread only): the DPI the
// window is laid out at and the one the system gives it, the layout's sizes,
// the stock GUI font and the icons made for that DPI, and the monitors' work
// areas, within which the title bar is kept in reach. The geometry itself is
// window_placement.h.
#pragma once

#include <windows.h>

#include "toolkit/window_placement.h"

namespace toolkit_internal {

// Reads the system's DPI, which the window is first laid out at.
void StartScaling();
int LaidOutDpi();
// Lays the window out at dpi from now on: the sizes follow, and the font
// made for it goes to giveFont (for the window and its controls) before the
// one it replaces is deleted.
void SetLaidOutDpi(int dpi, void (*giveFont)(HFONT font));
int Scaled(int pixels);  // a layout size at the laid-out DPI
bool UsableDpi(int dpi);

// The window's DPI as the system has it (GetDpiForWindow, Windows 10 1607
// and later). Without that routine: the last DPI that WM_DPICHANGED
// announced (NoteAnnouncedDpi), or else the system's.
int WindowDpi(HWND window);
bool SystemGivesWindowDpi();
void NoteAnnouncedDpi(int dpi);

// The stock GUI font as the window draws it: as it is at the system's DPI
// (so at 96 DPI everything stays as it always was), scaled at another.
HFONT GuiFont();
// The icon group's big and small icons, each size made for the laid-out DPI.
void SetIcons(HWND window, const char16_t* iconGroup);

ScreenRect OuterRect(HWND window);
std::intptr_t MonitorOf(const ScreenRect& window);  // as the system counts it

// When the title bar is within reach on no monitor (unplugged, undocked, a
// new work area, a layout grown off the top), the window goes to the centre
// of the primary monitor's work area, without activation. Not while it is
// minimised: its place then is the system's.
void KeepTitleBarReachable(HWND window);

}  // namespace toolkit_internal
