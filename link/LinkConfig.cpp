#include "link/LinkConfig.h"

namespace {

bool IsDecimalDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

// 0..15 for a hexadecimal digit of either case, -1 otherwise.
int HexDigitValue(char16_t unit) {
    if (IsDecimalDigit(unit)) {
        return unit - u'0';
    }
    if (unit >= u'a' && unit <= u'f') {
        return unit - u'a' + 10;
    }
    if (unit >= u'A' && unit <= u'F') {
        return unit - u'A' + 10;
    }
    return -1;
}

} // namespace

bool IsValidLinkKey(std::u16string_view text) {
    if (text.size() != 5) {
        return false;
    }
    for (const char16_t unit : text) {
        if (!IsDecimalDigit(unit)) {
            return false;
        }
    }
    return true;
}

std::optional<std::uint32_t> ParseLinkSeed(std::u16string_view text) {
    if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
        const std::u16string_view digits = text.substr(2);
        // Eight hexadecimal digits are 32 bits; a ninth could only be a leading zero or an overflow.
        if (digits.size() > 8) {
            return std::nullopt;
        }
        std::uint32_t value = 0;
        for (const char16_t unit : digits) {
            const int digit = HexDigitValue(unit);
            if (digit < 0) {
                return std::nullopt;
            }
            value = value * 16u + static_cast<std::uint32_t>(digit);
        }
        return value;
    }
    if (text.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char16_t unit : text) {
        if (!IsDecimalDigit(unit)) {
            return std::nullopt;
        }
        value = value * 10u + static_cast<std::uint64_t>(unit - u'0');
        if (value > 0xFFFFFFFFu) {
            return std::nullopt;
        }
    }
    return static_cast<std::uint32_t>(value);
}
