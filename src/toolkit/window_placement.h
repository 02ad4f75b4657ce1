// Where the window goes, as plain geometry in screen pixels: its layout's
// size at a DPI, a place centred in a work area, whether its title bar is
// within the user's reach, and the title-bar drag's hold on the window while
// the DPI it is laid out at changes under the drag. No system calls, so it
// builds and is tested on the host too, against a model of monitors.
#pragma once

#include <cstdint>

struct ScreenPoint {
    int x, y;
};

struct ScreenRect {
    int left, top, right, bottom;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

constexpr int kLayoutDpi = 96;  // the DPI the layout's pixels are for

// A size of the layout at a DPI, rounded to the nearest pixel.
int ScaledToDpi(int pixels, int dpi);

// A window of that size centred in the area; the halves truncate toward zero.
ScreenRect CentredIn(const ScreenRect& area, int width, int height);

// The window resized to width x height about its own centre.
ScreenRect ResizedAboutCentre(const ScreenRect& window, int width, int height);

// The title bar is within reach when at least half of its width, and all its
// height, lies within one of the work areas: there the user can take hold of
// it between its icon and its buttons. titleBarHeight: from the window's top
// to its client area.
bool TitleBarReachable(const ScreenRect& window, int titleBarHeight, const ScreenRect* workAreas, int count);

// Which monitor the system counts a window with that rectangle on (the one it
// overlaps most), as an identity to compare.
using MonitorOfRect = std::intptr_t (*)(const ScreenRect& window);

// Where the cursor holds the window during the title-bar drag: its offset
// from the window's top left, in the window's pixels. At another DPI the
// same point of the title bar is that offset scaled.
class TitleBarHold {
public:
    TitleBarHold() = default;
    TitleBarHold(ScreenPoint cursor, const ScreenRect& window);  // taken hold of there

    ScreenRect WindowFor(ScreenPoint cursor, int width, int height) const;
    TitleBarHold AtDpi(int fromDpi, int toDpi) const;
    ScreenPoint Offset() const { return {x_, y_}; }

private:
    int x_ = 0;
    int y_ = 0;
};

struct DragPlace {
    ScreenRect window;  // outer rectangle
    int dpi;            // the DPI to lay the window out at there
};

// Where the dragged window goes for the cursor. laidOutDpi: the DPI the
// window is laid out at; windowDpi: its DPI as the system gives it, for the
// monitor it is on now (windowNow). When the two differ, the window is laid
// out at windowDpi, held at the same point of its title bar (hold is scaled),
// only where that place lies on the monitor it is on now. Elsewhere the
// system would give it the other DPI straight back, and this one again at
// the next move: it keeps its layout, and is looked at again at each move.
DragPlace FollowCursor(TitleBarHold& hold, ScreenPoint cursor, const ScreenRect& windowNow, int laidOutDpi,
                       int windowDpi, int layoutWidth, int layoutHeight, MonitorOfRect monitorOf);
