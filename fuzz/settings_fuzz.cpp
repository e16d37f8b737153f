// Any text a settings file can hold where a number is read: the switches and numbers of TulPaths.ini and the
// link's key and seed of PelorinConsole.ini. Each reader is held against a plain reading of its rule, written
// here digit by digit in wide arithmetic, so that no limit, sign or prefix can slip past it; and so is the reason
// a refused number is given, too large for 32 bits or no number at all.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "link/LinkConfig.h"
#include "protocol/Numbers.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

int DigitValue(char16_t unit, int base) {
    int value = -1;
    if (unit >= u'0' && unit <= u'9') value = unit - u'0';
    if (unit >= u'a' && unit <= u'f') value = unit - u'a' + 10;
    if (unit >= u'A' && unit <= u'F') value = unit - u'A' + 10;
    return value < base ? value : -1;
}

// The digits' value, or none for no digits, another character, or a value above limit.
std::optional<std::uint64_t> Digits(std::u16string_view text, int base, std::size_t maxDigits, std::uint64_t limit) {
    if (text.empty() || text.size() > maxDigits) return std::nullopt;
    unsigned __int128 value = 0;
    for (const char16_t unit : text) {
        const int digit = DigitValue(unit, base);
        if (digit < 0) return std::nullopt;
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        if (value > limit) return std::nullopt;
    }
    return static_cast<std::uint64_t>(value);
}

// Decimal with an optional sign within the signed 32-bit range; or one to eight hexadecimal digits behind
// "0x", "0X" or "$", whose 32 bits are the number.
std::optional<std::int64_t> WholeNumber(std::u16string_view text) {
    std::optional<std::uint64_t> bits;
    if (text.starts_with(u"0x") || text.starts_with(u"0X")) {
        bits = Digits(text.substr(2), 16, 8, 0xFFFFFFFFu);
    } else if (text.starts_with(u"$")) {
        bits = Digits(text.substr(1), 16, 8, 0xFFFFFFFFu);
    } else {
        const bool negative = text.starts_with(u"-");
        if (negative || text.starts_with(u"+")) text.remove_prefix(1);
        const auto magnitude = Digits(text, 10, SIZE_MAX, negative ? 2147483648u : 2147483647u);
        if (!magnitude) return std::nullopt;
        return negative ? -static_cast<std::int64_t>(*magnitude) : static_cast<std::int64_t>(*magnitude);
    }
    if (!bits) return std::nullopt;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(*bits));
}

// Decimal 0..4294967295, or one to eight hexadecimal digits behind "0x" or "0X".
std::optional<std::uint32_t> LinkSeed(std::u16string_view text) {
    const auto value = text.starts_with(u"0x") || text.starts_with(u"0X") ? Digits(text.substr(2), 16, 8, 0xFFFFFFFFu)
                                                                          : Digits(text, 10, SIZE_MAX, 0xFFFFFFFFu);
    if (!value) return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

// One digit of base at least and nothing else, with a value above limit, however many digits there are.
bool AboveLimit(std::u16string_view text, int base, std::uint64_t limit) {
    if (text.empty()) return false;
    unsigned __int128 value = 0;
    for (const char16_t unit : text) {
        const int digit = DigitValue(unit, base);
        if (digit < 0) return false;
        if (value <= limit) value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    }
    return value > limit;
}

// Why a text that WholeNumber refuses is refused.
NumberFault WholeNumberFaultOf(std::u16string_view text) {
    if (text.starts_with(u"0x") || text.starts_with(u"0X") || text.starts_with(u"$")) {
        const std::u16string_view digits = text.substr(text.starts_with(u"$") ? 1 : 2);
        return AboveLimit(digits, 16, 0xFFFFFFFFu) ? NumberFault::TooLarge : NumberFault::NotANumber;
    }
    const bool negative = text.starts_with(u"-");
    if (negative || text.starts_with(u"+")) text.remove_prefix(1);
    if (!AboveLimit(text, 10, negative ? 2147483648u : 2147483647u)) return NumberFault::NotANumber;
    return negative ? NumberFault::TooSmall : NumberFault::TooLarge;
}

// Why a text that LinkSeed refuses is refused.
NumberFault LinkSeedFaultOf(std::u16string_view text) {
    const bool above = text.starts_with(u"0x") || text.starts_with(u"0X") ? AboveLimit(text.substr(2), 16, 0xFFFFFFFFu)
                                                                          : AboveLimit(text, 10, 0xFFFFFFFFu);
    return above ? NumberFault::TooLarge : NumberFault::NotANumber;
}

bool LinkKey(std::u16string_view text) {
    if (text.size() != 5) return false;
    for (const char16_t unit : text)
        if (unit < u'0' || unit > u'9') return false;
    return true;
}

} // namespace

// Each byte is one character, as a settings file's text in a single-byte code page gives it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string text(data, data + size);

    const std::optional<std::int64_t> number = ParseWholeNumber(text);
    Require(number == WholeNumber(text));
    if (!number) Require(WholeNumberFault(text) == WholeNumberFaultOf(text));
    for (const bool defaultValue : {false, true}) {
        Require(ReadSwitch(text, defaultValue) == (number ? *number != 0 : defaultValue));
        Require(ReadSwitch(std::nullopt, defaultValue) == defaultValue);
    }

    Require(ParseLinkSeed(text) == LinkSeed(text));
    if (!LinkSeed(text)) Require(LinkSeedFault(text) == LinkSeedFaultOf(text));
    Require(IsValidLinkKey(text) == LinkKey(text));
    return 0;
}
