#include "protocol/SettingsText.h"

#include <algorithm>

std::u16string QuotedStart(std::u16string_view text, std::size_t maxLength) {
    if (text.size() <= maxLength) return std::u16string(text);
    std::size_t length = maxLength;
    // A high surrogate cut from its low one would be no character at all.
    if (length > 0 && text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF) --length;
    return std::u16string(text.substr(0, length)) + u'\u2026';
}

std::u16string QuotedSettingValue(std::u16string_view value) {
    return u'"' + QuotedStart(value, kQuotedValueLength) + u'"';
}

std::u16string_view NumberFaultText(NumberFault fault) {
    switch (fault) {
    case NumberFault::TooLarge: return u"32 bitlik bir sayı için çok büyük";
    case NumberFault::TooSmall: return u"32 bitlik bir sayı için çok küçük";
    case NumberFault::NotANumber: break;
    }
    return {};
}
