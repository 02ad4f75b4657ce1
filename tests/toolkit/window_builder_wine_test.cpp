// The toolkit's window in this process: each label draws its text exactly as
// DrawText does with left, vertically centred, single line, no prefix ("&"
// shown as itself, CR and LF on one line, cut at the right edge with no
// ellipsis, nothing but background for an empty text), the window carries
// each icon size from the icon group for what it is, and its system menu has
// no Move (the system's move loop would activate it).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/toolkit.h"
#include "wine_test_support.h"

namespace {

const std::string kLongText = "C:\\Program Files\\A very long folder name\\and another one\\focus thief.exe";

struct LabelCase {
    ControlId id;
    const char* name;
    std::string text;
    UINT wrongFormat;  // a format the label must not draw with: the comparison must tell them apart
};

const LabelCase kLabels[] = {
    {1, "ampersand", "保存(&S) & 关闭", DT_LEFT | DT_VCENTER | DT_SINGLELINE},
    {2, "line breaks", "第一行\r\n第二行\n第三行", DT_LEFT | DT_WORDBREAK},
    {3, "wider than the label", kLongText, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS},
    {4, "empty", "", 0},
    {5, "outside every code page", "中文 Ελληνικά かな 🙂 & Zoë", DT_LEFT | DT_VCENTER | DT_SINGLELINE},
};
constexpr int kLabelCount = sizeof kLabels / sizeof kLabels[0];
constexpr UINT kLabelFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
constexpr int kLabelWidth = 250;
constexpr int kLabelHeight = 24;

// The layout's texts are UTF-16; kept here for the window's whole life.
std::wstring g_texts[kLabelCount];

ControlLayout LabelAt(int index) {
    const LabelCase& c = kLabels[index];
    g_texts[index] = Wide(c.text);
    return {c.id, ControlKind::Label, 10, 10 + 30 * (c.id - 1), kLabelWidth, kLabelHeight,
            reinterpret_cast<const char16_t*>(g_texts[index].c_str()), 0};
}

const ControlLayout kControls[] = {LabelAt(0), LabelAt(1), LabelAt(2), LabelAt(3), LabelAt(4)};
const WindowLayout kLayout = {u"QorinSPY.ToolkitTest", u"toolkit test", 300, 200,
                              WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                              u"DEFAULT_ICON", kControls, kLabelCount, nullptr, nullptr};

// A 32-bit bitmap of the label's size selected into a memory DC.
class Canvas {
public:
    Canvas() : dc_(CreateCompatibleDC(nullptr)) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = kLabelWidth;
        info.bmiHeader.biHeight = -kLabelHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
        previous_ = SelectObject(dc_, bitmap_);
    }
    ~Canvas() {
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC Dc() const { return dc_; }
    std::vector<std::uint32_t> Pixels() const {
        GdiFlush();
        const auto* p = static_cast<const std::uint32_t*>(bits_);
        return std::vector<std::uint32_t>(p, p + kLabelWidth * kLabelHeight);
    }

private:
    HDC dc_;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    void* bits_ = nullptr;
};

// What a label must look like: the button face, and the text drawn by DrawText.
std::vector<std::uint32_t> Expected(const std::string& text, UINT format) {
    Canvas canvas;
    RECT area{0, 0, kLabelWidth, kLabelHeight};
    FillRect(canvas.Dc(), &area, GetSysColorBrush(COLOR_BTNFACE));
    if (!text.empty()) {
        HGDIOBJ font = SelectObject(canvas.Dc(), GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(canvas.Dc(), TRANSPARENT);
        SetTextColor(canvas.Dc(), RGB(0, 0, 0));
        DrawTextW(canvas.Dc(), Wide(text).c_str(), -1, &area, format);
        SelectObject(canvas.Dc(), font);
    }
    return canvas.Pixels();
}

std::vector<std::uint32_t> Rendered(HWND label) {
    Canvas canvas;
    SendMessageA(label, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.Dc()), PRF_CLIENT);
    return canvas.Pixels();
}

SIZE IconSize(HICON icon) {
    ICONINFO info{};
    SIZE size{0, 0};
    if (icon == nullptr || !GetIconInfo(icon, &info)) return size;
    BITMAP bitmap{};
    GetObjectA(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    size = {bitmap.bmWidth, info.hbmColor != nullptr ? bitmap.bmHeight : bitmap.bmHeight / 2};
    if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return size;
}

class WindowBuilderTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        InitialiseToolkit();
        LoadWindow(kLayout);
    }
    static HWND Main() { return reinterpret_cast<HWND>(NativeWindowHandle()); }
};

}  // namespace

TEST_F(WindowBuilderTest, LabelsDrawTheirTextOnOneLineAsIsCutAtTheRightEdge) {
    ASSERT_NE(Main(), nullptr);
    for (const LabelCase& c : kLabels) {
        SCOPED_TRACE(c.name);
        HWND label = GetDlgItem(Main(), c.id);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(WindowText(label), c.text);
        const std::vector<std::uint32_t> expected = Expected(c.text, kLabelFormat);
        EXPECT_TRUE(Rendered(label) == expected) << "the label does not draw as DrawText does";
        if (c.text.empty()) {
            // Nothing but the button face, every pixel of it.
            const COLORREF face = GetSysColor(COLOR_BTNFACE);
            const std::uint32_t pixel = (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
            const std::vector<std::uint32_t> rendered = Rendered(label);
            std::size_t others = 0;
            for (const std::uint32_t p : rendered) others += (p & 0xFFFFFFu) != pixel ? 1 : 0;
            EXPECT_EQ(others, 0u) << "pixels of the empty label that are not the button face";
        } else {
            EXPECT_FALSE(Expected(c.text, c.wrongFormat) == expected) << "the case cannot tell the formats apart";
        }
    }
}

TEST_F(WindowBuilderTest, EachIconSizeComesFromTheIconGroup) {
    const SIZE big = IconSize(reinterpret_cast<HICON>(SendMessageA(Main(), WM_GETICON, ICON_BIG, 0)));
    const SIZE small = IconSize(reinterpret_cast<HICON>(SendMessageA(Main(), WM_GETICON, ICON_SMALL, 0)));
    EXPECT_EQ(big.cx, GetSystemMetrics(SM_CXICON));
    EXPECT_EQ(big.cy, GetSystemMetrics(SM_CYICON));
    EXPECT_EQ(small.cx, GetSystemMetrics(SM_CXSMICON));
    EXPECT_EQ(small.cy, GetSystemMetrics(SM_CYSMICON));
}

// Read here, in the window's own process: the system menu cannot be read from another.
TEST_F(WindowBuilderTest, TheSystemMenuHasNoMove) {
    HMENU menu = GetSystemMenu(Main(), FALSE);
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND), static_cast<UINT>(-1)) << "the menu read here is not the window's";
    EXPECT_NE(GetMenuState(menu, SC_MINIMIZE, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_EQ(GetMenuState(menu, SC_MOVE, MF_BYCOMMAND), static_cast<UINT>(-1)) << "the menu offers Move";
}
