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

// Appends the value as ODBC reads it back unchanged, straight into out: no copy of a password is left about.
void AppendValue(std::u16string& out, std::u16string_view value, bool braced) {
    if (!braced) {
        out += value;
        return;
    }
    out += u'{';
    for (const char16_t unit : value) {
        out += unit;
        if (unit == u'}') out += u'}';
    }
    out += u'}';
}

void Append(std::u16string& out, std::u16string_view keyword, std::u16string_view value) {
    out += u';';
    out += keyword;
    out += u'=';
    AppendValue(out, value, NeedsBraces(value));
}

} // namespace

std::u16string OdbcValue(std::u16string_view value) {
    std::u16string out;
    AppendValue(out, value, NeedsBraces(value));
    return out;
}

std::u16string BuildConnectionString(std::u16string_view driver, const ConnectionSettings& settings) {
    std::u16string out;
    // Room for everything, so that growing leaves no partial copies behind.
    out.reserve(64 + 2 * (driver.size() + settings.server.size() + settings.database.size() + settings.user.size() +
                          settings.password.size()));
    // The driver's name is always braced: "SQL Server" holds a blank.
    out += u"DRIVER=";
    AppendValue(out, driver, true);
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
