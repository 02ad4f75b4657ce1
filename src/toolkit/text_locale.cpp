/*
 * Returns the user's locale when the given lookup maps it to codePage, else the system's, with one
 * lookup call.
 */
#include "toolkit/text_locale.h"

std::uint32_t ChooseTextLocale(std::uint32_t codePage, std::uint32_t userLocale, std::uint32_t systemLocale,
                               std::uint32_t (*ansiCodePageOf)(std::uint32_t locale)) {
    return ansiCodePageOf(userLocale) == codePage ? userLocale : systemLocale;
}
