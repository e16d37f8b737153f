/*
 * Checks the link's key and parses its seed from text; both seed functions choose the base with
 * the same prefix test, so a refusal is explained in the base it was parsed in.
 */
#include "link/LinkConfig.h"

#include "protocol/Numbers.h"

bool IsValidLinkKey(std::u16string_view text) {
    if (text.size() != 5) {
        return false;
    }
    // Compares code units with the ASCII digits, so digits of other scripts are refused too.
    for (const char16_t unit : text) {
        if (unit < u'0' || unit > u'9') {
            return false;
        }
    }
    return true;
}

namespace {

bool IsHexadecimalSeed(std::u16string_view text) { return text.starts_with(u"0x") || text.starts_with(u"0X"); }

} // namespace

std::optional<std::uint32_t> ParseLinkSeed(std::u16string_view text) {
    // Eight hexadecimal digits are 32 bits; a ninth could only be a leading zero or an overflow.
    const auto value =
        IsHexadecimalSeed(text) ? ParseDigits(text.substr(2), 16, 0xFFFFFFFFu, 8) : ParseDigits(text, 10, 0xFFFFFFFFu);
    if (!value) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*value);
}

NumberFault LinkSeedFault(std::u16string_view text) {
    return IsHexadecimalSeed(text) ? DigitsFault(text.substr(2), 16, 0xFFFFFFFFu) : DigitsFault(text, 10, 0xFFFFFFFFu);
}
