#include "db/ConnectionString.h"

namespace {

// Characters that the ODBC grammar gives a meaning of its own, so a value holding one goes in braces.
constexpr std::u16string_view kSpecial = u"[]{}(),;?*=!@";

bool IsBlank(char16_t unit) { return unit == u' ' || unit == u'\t' || unit == u'\r' || unit == u'\n'; }

bool NeedsBraces(std::u16string_view value) {
    if (value.empty()) return false;
    // Blanks at either end would be trimmed by the driver manager.
    if (IsBlank(value.front()) || IsBlank(value.back())) return true;
    return value.find_first_of(kSpecial) != std::u16string_view::npos;
}

std::u16string Braced(std::u16string_view value) {
    std::u16string out = u"{";
    for (const char16_t unit : value) {
        out += unit;
        if (unit == u'}') out += u'}';
    }
    out += u'}';
    return out;
}

void Append(std::u16string& out, std::u16string_view keyword, std::u16string_view value) {
    out += u';';
    out += keyword;
    out += u'=';
    out += OdbcValue(value);
}

} // namespace

std::u16string OdbcValue(std::u16string_view value) {
    return NeedsBraces(value) ? Braced(value) : std::u16string(value);
}

std::u16string BuildConnectionString(std::u16string_view driver, const ConnectionSettings& settings) {
    // The driver's name is always braced: "SQL Server" holds a blank.
    std::u16string out = u"DRIVER=" + Braced(driver);
    Append(out, u"SERVER", settings.server);
    Append(out, u"DATABASE", settings.database);
    if (settings.user == kWindowsDomainUser) {
        out += u";Trusted_Connection=Yes";
    } else {
        Append(out, u"UID", settings.user);
        Append(out, u"PWD", settings.password);
    }
    return out;
}
