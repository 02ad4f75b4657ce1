// The window's geometry: its place centred in a work area, when its title bar
// counts as within reach, and a model of the title-bar drag across two
// monitors of different scaling. The model plays the system's part as
// Windows does it: a window's DPI is that of the monitor it overlaps most,
// and a change of it is told to the window at once, inside the move that
// made it, where the window answers by laying itself out again. Dragged
// pixel by pixel over the border and back, the window must change its
// layout once each way, with the cursor on its title bar all along.
#include "toolkit/window_placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

TEST(WindowPlacementTest, ScaledToDpiRoundsToTheNearestPixel) {
    const struct {
        int pixels, dpi, expected;
    } cases[] = {{380, 96, 380}, {380, 120, 475}, {213, 120, 266}, {213, 144, 320}, {213, 192, 426},
                 {24, 144, 36},  {65, 120, 81},   {35, 144, 53},  {0, 192, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(ScaledToDpi(c.pixels, c.dpi), c.expected) << c.pixels << " at " << c.dpi;
    }
}

TEST(WindowPlacementTest, CentredInAWorkArea) {
    const struct {
        ScreenRect area;
        int width, height;
        int left, top;
    } cases[] = {
        {{0, 0, 1920, 1080}, 380, 213, 770, 433},    // the whole screen
        {{0, 0, 1366, 768}, 380, 213, 493, 277},
        {{0, 0, 1920, 1040}, 380, 213, 770, 413},    // a taskbar at the bottom
        {{0, 40, 1920, 1080}, 380, 213, 770, 453},   // ... at the top
        {{-1280, 0, 0, 1024}, 570, 320, -925, 352},  // a monitor left of the primary one
        {{0, 0, 300, 200}, 380, 213, -40, -6},       // larger than the area
    };
    for (const auto& c : cases) {
        const ScreenRect r = CentredIn(c.area, c.width, c.height);
        EXPECT_EQ(r.left, c.left);
        EXPECT_EQ(r.top, c.top);
        EXPECT_EQ(r.Width(), c.width);
        EXPECT_EQ(r.Height(), c.height);
    }
}

TEST(WindowPlacementTest, ResizedAboutItsCentre) {
    const ScreenRect grown = ResizedAboutCentre({100, 100, 480, 313}, 760, 426);
    EXPECT_EQ(grown.left, -90);
    EXPECT_EQ(grown.top, -6);  // (100 + 313 - 426) / 2, truncated toward zero
    EXPECT_EQ(grown.Width(), 760);
    EXPECT_EQ(grown.Height(), 426);
}

// Two monitors side by side, each with a taskbar of 40 px at its bottom, and
// the title bar 23 px high.
const ScreenRect kWorkAreas[] = {{0, 0, 1920, 1040}, {1920, 0, 3840, 1040}};
constexpr int kBar = 23;

TEST(WindowPlacementTest, ATitleBarIsWithinReachWhenHalfOfItAndAllItsHeightLieInOneWorkArea) {
    const struct {
        const char* name;
        ScreenRect window;
        bool reachable;
    } cases[] = {
        {"centred", {770, 413, 1150, 626}, true},
        {"at the top edge", {770, 0, 1150, 213}, true},
        {"a pixel above the top", {770, -1, 1150, 212}, false},
        {"its title bar above the top, the rest on screen", {770, -60, 1150, 153}, false},
        {"its title bar on the taskbar", {770, 1030, 1150, 1243}, false},
        {"all of the title bar just above the taskbar", {770, 1017, 1150, 1230}, true},
        {"across the two monitors", {1700, 300, 2080, 513}, true},
        {"half of it off the right edge", {3650, 300, 4030, 513}, true},
        {"more than half of it off the right edge", {3651, 300, 4031, 513}, false},
        {"more than half of it off the left edge", {-191, 300, 189, 513}, false},
        {"far away, where a monitor was unplugged", {5000, 300, 5380, 513}, false},
        {"below every monitor", {770, 1200, 1150, 1413}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TitleBarReachable(c.window, kBar, kWorkAreas, 2), c.reachable) << c.name;
    }
    EXPECT_FALSE(TitleBarReachable({770, 413, 1150, 626}, kBar, kWorkAreas, 0)) << "no monitor at all";
}

// --- The model of the drag ---

struct Monitor {
    ScreenRect area;
    int dpi;
};

std::vector<Monitor> g_monitors;

int Overlap(const ScreenRect& a, const ScreenRect& b) {
    const int width = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return width > 0 && height > 0 ? width * height : 0;
}

// The system's rule: the monitor the window overlaps most (the first of equals).
std::intptr_t ModelMonitorOf(const ScreenRect& window) {
    std::intptr_t best = 0;
    int bestOverlap = -1;
    for (std::size_t i = 0; i < g_monitors.size(); ++i) {
        const int overlap = Overlap(window, g_monitors[i].area);
        if (overlap > bestOverlap) {
            bestOverlap = overlap;
            best = static_cast<std::intptr_t>(i);
        }
    }
    return best;
}

int SystemDpiOf(const ScreenRect& window) { return g_monitors[static_cast<std::size_t>(ModelMonitorOf(window))].dpi; }

constexpr int kLayoutWidth = 380;
constexpr int kLayoutHeight = 213;
constexpr int kBarAt96 = 23;

// The window as the program drags it, with the system's part played here.
class DraggedWindow {
public:
    DraggedWindow(ScreenPoint cursor, const ScreenRect& window) : hold_(cursor, window), window_(window) {
        laidOutDpi_ = windowDpi_ = SystemDpiOf(window);
    }

    // The mouse moved: the window goes where FollowCursor says, and when
    // that gives it another DPI, the system tells it inside the move.
    void MoveCursorTo(ScreenPoint cursor) {
        cursor_ = cursor;
        Place(FollowCursor(hold_, cursor, window_, laidOutDpi_, windowDpi_, kLayoutWidth, kLayoutHeight,
                           ModelMonitorOf));
    }

    int LayoutChanges() const { return layoutChanges_; }
    int DpiChanges() const { return dpiChanges_; }
    int LaidOutDpi() const { return laidOutDpi_; }
    int WindowDpi() const { return windowDpi_; }
    const ScreenRect& Window() const { return window_; }
    std::string Trail() const { return trail_; }

    // The cursor keeps hold of the title bar: inside the window, in its top strip.
    bool CursorOnTitleBar() const {
        const int bar = ScaledToDpi(kBarAt96, laidOutDpi_);
        return cursor_.x >= window_.left && cursor_.x < window_.right && cursor_.y >= window_.top &&
               cursor_.y < window_.top + bar;
    }

private:
    void Place(const DragPlace& place) {
        if (++depth_ > 8) {
            ADD_FAILURE() << "the window and the system answer each other without end";
            return;
        }
        window_ = place.window;
        if (place.dpi != laidOutDpi_) {
            laidOutDpi_ = place.dpi;
            ++layoutChanges_;
            trail_ += " layout " + std::to_string(place.dpi) + " at " + std::to_string(cursor_.x) + "," +
                      std::to_string(cursor_.y) + ";";
        }
        const int dpi = SystemDpiOf(window_);
        if (dpi != windowDpi_) {
            windowDpi_ = dpi;
            ++dpiChanges_;
            trail_ += " dpi " + std::to_string(dpi) + ";";
            // WM_DPICHANGED, inside the move: the program follows the cursor again.
            Place(FollowCursor(hold_, cursor_, window_, laidOutDpi_, windowDpi_, kLayoutWidth, kLayoutHeight,
                               ModelMonitorOf));
        }
        --depth_;
    }

    TitleBarHold hold_;
    ScreenRect window_;
    ScreenPoint cursor_{};
    int laidOutDpi_ = 0;
    int windowDpi_ = 0;
    int layoutChanges_ = 0;
    int dpiChanges_ = 0;
    int depth_ = 0;
    std::string trail_;
};

struct DragCase {
    const char* name;
    Monitor first, second;  // the drag starts on the first
    ScreenPoint step;       // one pixel toward the second monitor
};

void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

// Side by side and one above the other, each way between the scalings.
const DragCase kDragCases[] = {
    {"100 % then 200 % to its right", {{0, 0, 1920, 1080}, 96}, {{1920, 0, 5760, 2160}, 192}, {1, 0}},
    {"200 % then 100 % to its right", {{0, 0, 3840, 2160}, 192}, {{3840, 0, 5760, 1080}, 96}, {1, 0}},
    {"100 % then 150 % to its left", {{0, 0, 1920, 1080}, 96}, {{-2880, 0, 0, 1620}, 144}, {-1, 0}},
    {"150 % then 125 % to its right, lower", {{0, 0, 2880, 1620}, 144}, {{2880, 300, 5280, 1650}, 120}, {1, 0}},
    {"100 % then 200 % below", {{0, 0, 1920, 1080}, 96}, {{0, 1080, 3840, 3240}, 192}, {0, 1}},
    {"200 % then 100 % below", {{0, 0, 3840, 2160}, 192}, {{0, 2160, 1920, 3240}, 96}, {0, 1}},
};

// Where along the draggable part of the title bar the cursor takes hold,
// from next to the icon to next to the buttons, and how far down the bar.
const double kHoldsAcross[] = {0.08, 0.25, 0.5, 0.75, 0.85};
const double kHoldsDown[] = {0.2, 0.8};

// The window centred on the first monitor, with the cursor on the line
// from its centre to the second monitor's, so the drag crosses the border.
struct DragStart {
    ScreenPoint cursor;
    ScreenRect window;
};

DragStart StartOn(const DragCase& c, double across, double down) {
    const int dpi = c.first.dpi;
    const int width = ScaledToDpi(kLayoutWidth, dpi);
    const int height = ScaledToDpi(kLayoutHeight, dpi);
    ScreenRect window = CentredIn(c.first.area, width, height);
    const ScreenPoint grab = {window.left + static_cast<int>(width * across),
                              window.top + static_cast<int>(ScaledToDpi(kBarAt96, dpi) * down)};
    if (c.step.x != 0) {  // level with the middle of the second monitor's overlap with the first
        const int top = std::max(c.first.area.top, c.second.area.top);
        const int bottom = std::min(c.first.area.bottom, c.second.area.bottom);
        const int shift = (top + bottom) / 2 - (window.top + window.bottom) / 2;
        window.top += shift;
        window.bottom += shift;
        return {{grab.x, grab.y + shift}, window};
    }
    return {grab, window};
}

// The number of pixels until the cursor is well inside the second monitor.
int StepsAcross(const DragCase& c, const DragStart& start) {
    const ScreenRect& second = c.second.area;
    if (c.step.x > 0) return second.left - start.cursor.x + ScaledToDpi(kLayoutWidth, 192);
    if (c.step.x < 0) return start.cursor.x - second.right + ScaledToDpi(kLayoutWidth, 192);
    return second.top - start.cursor.y + ScaledToDpi(kLayoutHeight, 192);
}

class DragAcrossScalingsTest : public testing::TestWithParam<DragCase> {};

TEST_P(DragAcrossScalingsTest, OneLayoutChangeEachWayAndTheCursorStaysOnTheTitleBar) {
    const DragCase& c = GetParam();
    g_monitors = {c.first, c.second};
    for (double across : kHoldsAcross) {
        for (double down : kHoldsDown) {
            SCOPED_TRACE(testing::Message() << "held at " << across << " across, " << down << " down the title bar");
            const DragStart start = StartOn(c, across, down);
            DraggedWindow dragged(start.cursor, start.window);
            ASSERT_EQ(dragged.LaidOutDpi(), c.first.dpi);
            const int steps = StepsAcross(c, start);
            ScreenPoint cursor = start.cursor;
            int lost = 0;
            for (int i = 0; i < steps; ++i) {
                cursor = {cursor.x + c.step.x, cursor.y + c.step.y};
                dragged.MoveCursorTo(cursor);
                if (!dragged.CursorOnTitleBar()) ++lost;
            }
            EXPECT_EQ(dragged.LayoutChanges(), 1) << "over:" << dragged.Trail();
            EXPECT_EQ(dragged.DpiChanges(), 1) << "over:" << dragged.Trail();
            EXPECT_EQ(dragged.LaidOutDpi(), c.second.dpi) << "laid out for the monitor it is on";
            EXPECT_EQ(dragged.WindowDpi(), c.second.dpi);

            // And back again to where it started.
            for (int i = 0; i < steps; ++i) {
                cursor = {cursor.x - c.step.x, cursor.y - c.step.y};
                dragged.MoveCursorTo(cursor);
                if (!dragged.CursorOnTitleBar()) ++lost;
            }
            EXPECT_EQ(dragged.LayoutChanges(), 2) << "over and back:" << dragged.Trail();
            EXPECT_EQ(dragged.DpiChanges(), 2) << "over and back:" << dragged.Trail();
            EXPECT_EQ(dragged.LaidOutDpi(), c.first.dpi);
            EXPECT_EQ(lost, 0) << "moves after which the cursor was off the title bar";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Monitors, DragAcrossScalingsTest, testing::ValuesIn(kDragCases),
                         [](const testing::TestParamInfo<DragCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p != '\0'; ++p) {
                                 if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9')) {
                                     name += *p;
                                 } else if (!name.empty() && name.back() != '_') {
                                     name += '_';
                                 }
                             }
                             return name;
                         });

}  // namespace
