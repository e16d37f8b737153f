#pragma once
// Numbers as both ends read and write them in text: the digits, whole numbers and switches of the settings
// files, decimal text, and the time of day of the log and the lamps.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The value of digits in base 10 or 16 (either letter case), or none for no digits, more than maxDigits of them,
// another character, or a value above limit (at most 0xFFFFFFFF). No sign, no prefix, no blanks.
std::optional<std::uint64_t> ParseDigits(std::u16string_view digits, unsigned base, std::uint64_t limit,
                                         std::size_t maxDigits = SIZE_MAX);

// Why a number's text was refused.
enum class NumberFault {
    NotANumber, // not in the number's form at all
    TooLarge,   // in its form, but above the largest value it may have
    TooSmall,   // in its form, but a negative number below the smallest value it may have
};

// Why ParseDigits refused digits: TooLarge when each of them is a digit of base and their value is above limit
// (however many there are), else NotANumber.
NumberFault DigitsFault(std::u16string_view digits, unsigned base, std::uint64_t limit);

// A whole number in decimal text with an optional sign, within the signed 32-bit range; nothing else.
std::optional<std::int32_t> StrToInt32(std::u16string_view text);

// A whole number as the settings files hold it: an optional sign and decimal digits within the signed 32-bit
// range, or one to eight hexadecimal digits behind "0x", "0X" or "$", whose 32 bits are the number (so
// "$FFFFFFFF" is -1). No sign before a prefix, no blanks, nothing else.
std::optional<std::int64_t> ParseWholeNumber(std::u16string_view text);
// Why ParseWholeNumber refused text: too large or too small for 32 bits, or no whole number at all.
NumberFault WholeNumberFault(std::u16string_view text);

// A switch: any number other than zero is on, zero is off; an absent key, an empty value or a text that is no
// number gives the default.
bool ReadSwitch(const std::optional<std::u16string>& value, bool defaultValue);

// "0", "44450"
std::u16string ToDecimal(std::uint64_t value);

// "20:14:03"
std::u16string ClockText(int hour, int minute, int second);
