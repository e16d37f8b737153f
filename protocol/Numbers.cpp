#include "protocol/Numbers.h"

#include <algorithm>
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

// The digits' value in base, or none for no digits or another character. Past limit the value is no longer
// worked out: it stays limit + 1 (limit is at most 0xFFFFFFFF, so nothing overflows).
std::optional<std::uint64_t> CappedValue(std::u16string_view digits, unsigned base, std::uint64_t limit) {
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char16_t c : digits) {
        const int d = HexDigit(c);
        if (d < 0 || static_cast<unsigned>(d) >= base) return std::nullopt;
        if (value <= limit) value = std::min(value * base + static_cast<unsigned>(d), limit + 1);
    }
    return value;
}

// A decimal text's sign taken off: whether it was "-", and the digits behind it.
struct SignedDigits {
    bool negative;
    std::u16string_view digits;
};
SignedDigits SignOff(std::u16string_view text) {
    if (!text.empty() && (text.front() == u'+' || text.front() == u'-')) return {text.front() == u'-', text.substr(1)};
    return {false, text};
}

constexpr std::uint64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// The digits behind "0x", "0X" or "$"; none for a text without one of those.
std::optional<std::u16string_view> HexDigitsOf(std::u16string_view text) {
    if (text.starts_with(u"0x") || text.starts_with(u"0X")) return text.substr(2);
    if (text.starts_with(u"$")) return text.substr(1);
    return std::nullopt;
}

} // namespace

std::optional<std::uint64_t> ParseDigits(std::u16string_view digits, unsigned base, std::uint64_t limit,
                                         std::size_t maxDigits) {
    if (digits.size() > maxDigits) return std::nullopt;
    const auto value = CappedValue(digits, base, limit);
    if (!value || *value > limit) return std::nullopt;
    return value;
}

NumberFault DigitsFault(std::u16string_view digits, unsigned base, std::uint64_t limit) {
    const auto value = CappedValue(digits, base, limit);
    return value && *value > limit ? NumberFault::TooLarge : NumberFault::NotANumber;
}

std::optional<std::int32_t> StrToInt32(std::u16string_view text) {
    const auto [negative, digits] = SignOff(text);
    // The magnitude of INT32_MIN is one more than INT32_MAX.
    const auto magnitude = ParseDigits(digits, 10, kInt32Max + (negative ? 1 : 0));
    if (!magnitude) return std::nullopt;
    const auto value = static_cast<std::int64_t>(*magnitude);
    return static_cast<std::int32_t>(negative ? -value : value);
}

std::optional<std::int64_t> ParseWholeNumber(std::u16string_view text) {
    if (const auto hexDigits = HexDigitsOf(text)) {
        // Eight digits are 32 bits; a value above 7FFFFFFF is the negative number of the same bits.
        if (const auto bits = ParseDigits(*hexDigits, 16, 0xFFFFFFFFu, 8))
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(*bits));
        return std::nullopt;
    }
    return StrToInt32(text);
}

NumberFault WholeNumberFault(std::u16string_view text) {
    if (const auto hexDigits = HexDigitsOf(text)) return DigitsFault(*hexDigits, 16, 0xFFFFFFFFu);
    const auto [negative, digits] = SignOff(text);
    const NumberFault fault = DigitsFault(digits, 10, kInt32Max + (negative ? 1 : 0));
    return negative && fault == NumberFault::TooLarge ? NumberFault::TooSmall : fault;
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
