#pragma once
// What a box says of a settings file's value, readable whatever the value holds.
#include <string>
#include <string_view>

#include "protocol/Numbers.h"

// So many characters of a value are quoted at most.
inline constexpr std::size_t kQuotedValueLength = 64;

// The start of text for a message: text itself when it has at most maxLength code units, else its first
// maxLength (a surrogate pair kept whole) and "…".
std::u16string QuotedStart(std::u16string_view text, std::size_t maxLength);

// The value in double quotes: whole up to 64 characters, else its first 64 and "…", so that a long value cannot
// push the file's name and the explanation off the screen. A surrogate pair is never cut in two.
std::u16string QuotedSettingValue(std::u16string_view value);

// A number refused for its size: "32 bitlik bir sayı için çok büyük" or "... çok küçük"; empty for NotANumber.
std::u16string_view NumberFaultText(NumberFault fault);
