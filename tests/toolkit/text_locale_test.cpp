// The clipboard's locale for its ANSI text, when the user's locale and the
// system's differ (an English user locale on a Chinese system, or the other
// way round): always one whose ANSI code page is the text's.
#include "toolkit/text_locale.h"

#include <gtest/gtest.h>

namespace {

constexpr std::uint32_t kEnglishUs = 0x0409;        // code page 1252
constexpr std::uint32_t kChineseChina = 0x0804;     // 936
constexpr std::uint32_t kChineseTaiwan = 0x0404;    // 950
constexpr std::uint32_t kChineseHongKong = 0x0C04;  // 950

std::uint32_t CodePageOf(std::uint32_t locale) {
    switch (locale) {
    case kEnglishUs: return 1252;
    case kChineseChina: return 936;
    case kChineseTaiwan:
    case kChineseHongKong: return 950;
    default: return 0;
    }
}

TEST(TextLocaleTest, NamesALocaleWhoseCodePageIsTheTexts) {
    const struct {
        const char* name;
        std::uint32_t codePage, user, system, expected;
    } cases[] = {
        {"English user on a Chinese system", 936, kEnglishUs, kChineseChina, kChineseChina},
        {"Chinese user on an English system", 1252, kChineseChina, kEnglishUs, kEnglishUs},
        {"both the same", 936, kChineseChina, kChineseChina, kChineseChina},
        {"the user's own among those that fit", 950, kChineseHongKong, kChineseTaiwan, kChineseHongKong},
        {"no locale has the code page (UTF-8)", 65001, kEnglishUs, kChineseChina, kChineseChina},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t chosen = ChooseTextLocale(c.codePage, c.user, c.system, CodePageOf);
        EXPECT_EQ(chosen, c.expected);
        if (c.codePage != 65001) EXPECT_EQ(CodePageOf(chosen), c.codePage);
    }
}

}  // namespace
