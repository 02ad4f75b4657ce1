/*
 * Window geometry in screen pixels: layout sizes scaled from 96 DPI with rounding, centred or
 * resized rectangles, whether the title bar lies in a work area, and the drag's offset of the
 * cursor from the window's corner. FollowCursor brings these together: it places the window under
 * the cursor at the laid-out DPI, and moves to the window's DPI, with the offset rescaled, only
 * when that new place stays on the same monitor.
 */
#include "toolkit/window_placement.h"

namespace {

// a * to / from rounded to the nearest integer, halves away from zero.
int ScaledRounded(int a, int to, int from) {
    // The product is taken in 64 bits so that a * to cannot overflow; for example (-5, 3, 2) gives
    // -15, then (-15 - 1) / 2 = -8.
    const long long product = static_cast<long long>(a) * to;
    const long long half = from / 2;
    return static_cast<int>(product >= 0 ? (product + half) / from : (product - half) / from);
}

int Overlap(int firstBegin, int firstEnd, int secondBegin, int secondEnd) {
    const int begin = firstBegin > secondBegin ? firstBegin : secondBegin;
    const int end = firstEnd < secondEnd ? firstEnd : secondEnd;
    return end > begin ? end - begin : 0;
}

}  // namespace

int ScaledToDpi(int pixels, int dpi) { return ScaledRounded(pixels, dpi, kLayoutDpi); }

ScreenRect CentredIn(const ScreenRect& area, int width, int height) {
    const int left = area.left + (area.Width() - width) / 2;
    const int top = area.top + (area.Height() - height) / 2;
    return {left, top, left + width, top + height};
}

ScreenRect ResizedAboutCentre(const ScreenRect& window, int width, int height) {
    const int left = (window.left + window.right - width) / 2;
    const int top = (window.top + window.bottom - height) / 2;
    return {left, top, left + width, top + height};
}

bool TitleBarReachable(const ScreenRect& window, int titleBarHeight, const ScreenRect* workAreas, int count) {
    // A zero or negative height counts as one pixel, so the window's top must still lie inside an
    // area.
    if (titleBarHeight <= 0) titleBarHeight = 1;
    for (int i = 0; i < count; ++i) {
        const ScreenRect& area = workAreas[i];
        const bool wholeHeight = window.top >= area.top && window.top + titleBarHeight <= area.bottom;
        const int width = Overlap(window.left, window.right, area.left, area.right);
        // Half the window's width must overlap: a 400-pixel-wide window needs at least 200 pixels
        // within the area.
        if (wholeHeight && width * 2 >= window.Width()) return true;
    }
    return false;
}

TitleBarHold::TitleBarHold(ScreenPoint cursor, const ScreenRect& window)
    : x_(cursor.x - window.left), y_(cursor.y - window.top) {}

ScreenRect TitleBarHold::WindowFor(ScreenPoint cursor, int width, int height) const {
    const int left = cursor.x - x_;
    const int top = cursor.y - y_;
    return {left, top, left + width, top + height};
}

TitleBarHold TitleBarHold::AtDpi(int fromDpi, int toDpi) const {
    TitleBarHold scaled;
    // A DPI of zero or less keeps the offset as it is rather than dividing by it; otherwise, for
    // example, an offset of 50 goes from 96 to 144 DPI as 75.
    if (fromDpi <= 0) return *this;
    scaled.x_ = ScaledRounded(x_, toDpi, fromDpi);
    scaled.y_ = ScaledRounded(y_, toDpi, fromDpi);
    return scaled;
}

DragPlace FollowCursor(TitleBarHold& hold, ScreenPoint cursor, const ScreenRect& windowNow, int laidOutDpi,
                       int windowDpi, int layoutWidth, int layoutHeight, MonitorOfRect monitorOf) {
    const DragPlace kept = {
        hold.WindowFor(cursor, ScaledToDpi(layoutWidth, laidOutDpi), ScaledToDpi(layoutHeight, laidOutDpi)),
        laidOutDpi};
    if (windowDpi == laidOutDpi || windowDpi <= 0) return kept;
    const TitleBarHold scaled = hold.AtDpi(laidOutDpi, windowDpi);
    const ScreenRect relaid =
        scaled.WindowFor(cursor, ScaledToDpi(layoutWidth, windowDpi), ScaledToDpi(layoutHeight, windowDpi));
    // The caller's hold is replaced only when the DPI switch is taken, so later moves use the
    // scaled offset.
    if (monitorOf(relaid) != monitorOf(windowNow)) return kept;
    hold = scaled;
    return {relaid, windowDpi};
}
