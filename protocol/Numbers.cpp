#include "protocol/Numbers.h"

#include <limits>

namespace {

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

std::u16string TwoDigits(int value) {
    return {static_cast<char16_t>(u'0' + (value / 10) % 10), static_cast<char16_t>(u'0' + value % 10)};
}

} // namespace

std::optional<std::uint64_t> ParseDigits(std::u16string_view digits, unsigned base, std::uint64_t limit,
                                         std::size_t maxDigits) {
    if (digits.empty() || digits.size() > maxDigits) return std::nullopt;
    std::uint64_t value = 0;
    for (const char16_t c : digits) {
        const int d = HexDigit(c);
        if (d < 0 || static_cast<unsigned>(d) >= base) return std::nullopt;
        value = value * base + static_cast<unsigned>(d);
        if (value > limit) return std::nullopt;
    }
    return value;
}

std::optional<std::int32_t> StrToInt32(std::u16string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text.remove_prefix(1);
    }
    // The magnitude of INT32_MIN is one more than INT32_MAX.
    const std::uint64_t limit = std::uint64_t{std::numeric_limits<std::int32_t>::max()} + (negative ? 1 : 0);
    const auto magnitude = ParseDigits(text, 10, limit);
    if (!magnitude) return std::nullopt;
    const auto value = static_cast<std::int64_t>(*magnitude);
    return static_cast<std::int32_t>(negative ? -value : value);
}

std::optional<std::int64_t> ParseWholeNumber(std::u16string_view text) {
    std::optional<std::u16string_view> hexDigits;
    if (text.starts_with(u"0x") || text.starts_with(u"0X"))
        hexDigits = text.substr(2);
    else if (text.starts_with(u"$"))
        hexDigits = text.substr(1);
    if (hexDigits) {
        // Eight digits are 32 bits; a value above 7FFFFFFF is the negative number of the same bits.
        if (const auto bits = ParseDigits(*hexDigits, 16, 0xFFFFFFFFu, 8))
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(*bits));
        return std::nullopt;
    }
    return StrToInt32(text);
}

bool ReadSwitch(const std::optional<std::u16string>& value, bool defaultValue) {
    if (!value) return defaultValue;
    const auto number = ParseWholeNumber(*value);
    return number ? *number != 0 : defaultValue;
}

std::u16string ToDecimal(std::uint64_t value) {
    std::u16string digits;
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    } while (value != 0);
    return digits;
}

std::u16string ClockText(int hour, int minute, int second) {
    return TwoDigits(hour) + u':' + TwoDigits(minute) + u':' + TwoDigits(second);
}
