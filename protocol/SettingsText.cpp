#include "protocol/SettingsText.h"

#include <algorithm>

std::u16string QuotedSettingValue(std::u16string_view value) {
    std::size_t length = std::min(value.size(), kQuotedValueLength);
    if (length < value.size() && value[length - 1] >= 0xD800 && value[length - 1] <= 0xDBFF) --length;
    std::u16string quoted(1, u'"');
    quoted.append(value.substr(0, length));
    if (length < value.size()) quoted += u'…';
    quoted += u'"';
    return quoted;
}

std::u16string_view NumberFaultText(NumberFault fault) {
    switch (fault) {
    case NumberFault::TooLarge: return u"32 bitlik bir sayı için çok büyük";
    case NumberFault::TooSmall: return u"32 bitlik bir sayı için çok küçük";
    case NumberFault::NotANumber: break;
    }
    return {};
}
