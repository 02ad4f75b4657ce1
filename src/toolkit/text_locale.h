// The locale the clipboard names with its ANSI text (CF_LOCALE): a program
// that reads CF_TEXT and wants Unicode converts it with the locale's ANSI
// code page, so that code page must be the text's. No system calls, so it
// builds and is tested on the host too.
#pragma once

#include <cstdint>

// The user's locale when its ANSI code page is codePage (the user's own
// choice among the locales that fit), else the system's, which sets the
// ANSI code page and is the right one whenever the code page has a locale.
std::uint32_t ChooseTextLocale(std::uint32_t codePage, std::uint32_t userLocale, std::uint32_t systemLocale,
                               std::uint32_t (*ansiCodePageOf)(std::uint32_t locale));
