#include "db/ConnectionString.h"

#include <algorithm>
#include <array>

#include "protocol/SettingsText.h"

namespace {

// Characters that the ODBC grammar gives a meaning of its own, so a value holding one goes in braces.
constexpr std::u16string_view kSpecial = u"[]{}(),;?*=!@";

bool IsBlank(char16_t unit) { return unit == u' ' || unit == u'\t' || unit == u'\r' || unit == u'\n'; }

std::u16string_view Trimmed(std::u16string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Keywords compare as the drivers compare them: ASCII letters in any case.
std::u16string AsciiUpper(std::u16string_view text) {
    std::u16string upper(text);
    for (char16_t& unit : upper)
        if (unit >= u'a' && unit <= u'z') unit = static_cast<char16_t>(unit - u'a' + u'A');
    return upper;
}

// How much of an entry a fault quotes: enough to find it in the file.
constexpr std::size_t kQuotedEntry = 32;

std::u16string Quoted(std::u16string_view text) {
    std::u16string quoted(1, u'"');
    quoted += QuotedStart(text, kQuotedEntry);
    quoted += u'"';
    return quoted;
}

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

bool IsConsoleOwnedKeyword(std::u16string_view keyword) {
    static constexpr std::array<std::u16string_view, 17> kOwned = {u"DRIVER",
                                                                   u"DSN",
                                                                   u"FILEDSN",
                                                                   u"SAVEFILE",
                                                                   u"SERVER",
                                                                   u"ADDRESS",
                                                                   u"ADDR",
                                                                   u"SERVERNAME",
                                                                   u"PORT",
                                                                   u"FAILOVER_PARTNER",
                                                                   u"DATABASE",
                                                                   u"UID",
                                                                   u"USERNAME",
                                                                   u"PWD",
                                                                   u"PASSWORD",
                                                                   u"TRUSTED_CONNECTION",
                                                                   u"AUTHENTICATION"};
    const std::u16string upper = AsciiUpper(Trimmed(keyword));
    return std::find(kOwned.begin(), kOwned.end(), upper) != kOwned.end();
}

ParsedConnectionOptions ParseConnectionOptions(std::u16string_view text) {
    ParsedConnectionOptions parsed;
    const auto fault = [&](std::u16string reason) {
        parsed.options.clear();
        parsed.fault = std::move(reason);
        return parsed;
    };
    std::size_t at = 0;
    while (at < text.size()) {
        // The entry as the operator wrote it, for a fault to quote: up to the next ";".
        const std::u16string_view entry = Trimmed(text.substr(at, text.find(u';', at) - at));
        const std::size_t equals = text.find_first_of(u"=;", at);
        if (equals == std::u16string_view::npos || text[equals] == u';') {
            if (!entry.empty()) return fault(Quoted(entry) + u" anahtar=değer biçiminde değil");
            at = equals == std::u16string_view::npos ? text.size() : equals + 1;
            continue;
        }
        const std::u16string_view keyword = Trimmed(text.substr(at, equals - at));
        if (keyword.empty()) return fault(Quoted(entry) + u" anahtar=değer biçiminde değil");
        if (keyword.find_first_of(kSpecial) != std::u16string_view::npos)
            return fault(Quoted(keyword) + u" anahtarında []{}(),;?*=!@ karakterleri bulunamaz");

        std::size_t valueAt = equals + 1;
        while (valueAt < text.size() && IsBlank(text[valueAt]))
            ++valueAt;
        std::u16string value;
        if (valueAt < text.size() && text[valueAt] == u'{') {
            std::size_t i = valueAt + 1;
            for (;; ++i) {
                if (i >= text.size()) return fault(Quoted(keyword) + u" değerinin \"{\" ile açılan kısmı kapanmıyor");
                if (text[i] != u'}') {
                    value += text[i];
                } else if (i + 1 < text.size() && text[i + 1] == u'}') {
                    value += u'}';
                    ++i;
                } else {
                    break;
                }
            }
            at = i + 1;
            while (at < text.size() && IsBlank(text[at]))
                ++at;
            if (at < text.size() && text[at] != u';')
                return fault(Quoted(keyword) + u" değerinde kapanan \"}\" ardından \";\" bekleniyor");
        } else {
            const std::size_t end = std::min(text.find(u';', valueAt), text.size());
            value = Trimmed(text.substr(valueAt, end - valueAt));
            at = end;
        }
        if (at < text.size()) ++at; // the ";"

        if (IsConsoleOwnedKeyword(keyword))
            return fault(Quoted(keyword) +
                         u" konsolun kendi bağlantı ayarıdır (sunucu, veritabanı ve oturum servisin SERVER "
                         u"iletisinden, sürücü Driver anahtarından gelir); Options onu değiştiremez");
        const std::u16string upper = AsciiUpper(keyword);
        const bool twice = std::any_of(parsed.options.begin(), parsed.options.end(), [&](const ConnectionOption& o) {
            return AsciiUpper(o.keyword) == upper;
        });
        if (twice) return fault(Quoted(keyword) + u" iki kez verilmiş");
        parsed.options.push_back({std::u16string(keyword), std::move(value)});
    }
    return parsed;
}

std::u16string BuildConnectionString(std::u16string_view driver, const ConnectionSettings& settings,
                                     const std::vector<ConnectionOption>& options) {
    std::u16string out;
    // Room for everything, so that growing leaves no partial copies behind.
    std::size_t room = 64 + 2 * (driver.size() + settings.server.size() + settings.database.size() +
                                 settings.user.size() + settings.password.size());
    for (const ConnectionOption& option : options)
        room += 4 + option.keyword.size() + 2 * option.value.size();
    out.reserve(room);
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
    // After the console's own attributes: a driver that reads a keyword twice keeps its first value, and Options
    // holds none of those keywords anyway.
    for (const ConnectionOption& option : options)
        Append(out, option.keyword, option.value);
    return out;
}
