// Any connection settings a SERVER message can carry, and any driver name the settings file can hold: the
// connection string built from them, read back by the rules of ODBC, must give exactly the attributes that were
// meant, each value unchanged. A value that could end its attribute or start another one would show here.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/ConnectionString.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

using Attribute = std::pair<std::u16string, std::u16string>;

bool IsBlank(char16_t unit) { return unit == u' ' || unit == u'\t' || unit == u'\r' || unit == u'\n'; }

std::u16string_view Trimmed(std::u16string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::u16string Upper(std::u16string_view text) {
    std::u16string upper(text);
    for (char16_t& unit : upper)
        if (unit >= u'a' && unit <= u'z') unit = static_cast<char16_t>(unit - u'a' + u'A');
    return upper;
}

// A connection string as the driver manager reads it: attributes separated by ";", each a keyword, "=" and a
// value; a value that begins with "{" runs to the "}" that is not doubled, "}}" standing for "}", and must be
// followed by ";" or the end; any other value runs to the next ";" and loses the blanks at its ends, as does the
// keyword. None when the text breaks these rules.
std::optional<std::vector<Attribute>> ParseOdbc(std::u16string_view text) {
    std::vector<Attribute> attributes;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t equals = text.find(u'=', at);
        if (equals == std::u16string_view::npos) return std::nullopt;
        const std::u16string_view keyword = Trimmed(text.substr(at, equals - at));
        if (keyword.empty() || keyword.find(u';') != std::u16string_view::npos) return std::nullopt;
        std::size_t valueAt = equals + 1;
        while (valueAt < text.size() && IsBlank(text[valueAt]))
            ++valueAt;
        std::u16string value;
        if (valueAt < text.size() && text[valueAt] == u'{') {
            std::size_t i = valueAt + 1;
            for (;; ++i) {
                if (i >= text.size()) return std::nullopt;
                if (text[i] == u'}') {
                    if (i + 1 < text.size() && text[i + 1] == u'}') {
                        value += u'}';
                        ++i;
                        continue;
                    }
                    break;
                }
                value += text[i];
            }
            at = i + 1;
            if (at < text.size() && text[at] != u';') return std::nullopt;
        } else {
            const std::size_t end = std::min(text.find(u';', equals + 1), text.size());
            value = Trimmed(text.substr(equals + 1, end - equals - 1));
            at = end;
        }
        attributes.emplace_back(Upper(keyword), std::move(value));
        if (at < text.size()) ++at; // the ";"
    }
    return attributes;
}

// Characters that no keyword may hold.
constexpr std::u16string_view kForbidden = u"[]{}(),;?*=!@";

// Bytes 0 to 9 stand for the characters that matter to the grammar; the others for themselves.
char16_t Unit(std::uint8_t byte) {
    constexpr char16_t kSpecial[] = {u';', u'=', u'{', u'}', u' ', u'\t', u'[', u'(', u'@', u'\0'};
    return byte < 10 ? kSpecial[byte] : static_cast<char16_t>(byte);
}

} // namespace

// Six texts (driver, server, database, user, password, [Database] Options), separated by the byte 0xFF; a first
// byte 0xFE makes the user "windowsdomainuser".
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const bool domainUser = size > 0 && data[0] == 0xFE;
    std::vector<std::u16string> fields(1);
    for (std::size_t i = domainUser ? 1 : 0; i < size; ++i) {
        if (data[i] == 0xFF) {
            if (fields.size() == 6) break;
            fields.emplace_back();
        } else {
            fields.back() += Unit(data[i]);
        }
    }
    fields.resize(6);
    if (domainUser) fields[3] = std::u16string(kWindowsDomainUser);

    // The options: what the console accepts holds no keyword by which it chooses the server or the login, none
    // twice, none that the grammar forbids; and a text that the driver manager would read as it stands, holding
    // none of those, is accepted as exactly what the driver manager reads.
    const ParsedConnectionOptions options = ParseConnectionOptions(fields[5]);
    std::vector<Attribute> optionAttributes;
    for (const ConnectionOption& option : options.options) {
        const std::u16string keyword = Upper(option.keyword);
        Require(!keyword.empty() && keyword == Upper(Trimmed(option.keyword)));
        Require(!IsConsoleOwnedKeyword(keyword) && keyword.find_first_of(kForbidden) == std::u16string::npos);
        for (const Attribute& earlier : optionAttributes)
            Require(earlier.first != keyword);
        optionAttributes.emplace_back(keyword, option.value);
    }
    if (options.fault) Require(options.options.empty() && !options.fault->empty());
    if (const auto plain = ParseOdbc(fields[5])) {
        bool acceptable = true;
        for (std::size_t i = 0; i < plain->size(); ++i) {
            const std::u16string& keyword = (*plain)[i].first;
            acceptable = acceptable && !IsConsoleOwnedKeyword(keyword) &&
                         keyword.find_first_of(kForbidden) == std::u16string::npos;
            for (std::size_t j = 0; j < i; ++j)
                acceptable = acceptable && (*plain)[j].first != keyword;
        }
        if (acceptable) Require(!options.fault && optionAttributes == *plain);
    }

    const ConnectionSettings settings{fields[1], fields[2], fields[3], fields[4]};
    const std::u16string built = BuildConnectionString(fields[0], settings, options.options);
    const auto attributes = ParseOdbc(built);
    Require(attributes.has_value());
    std::vector<Attribute> expected{{u"DRIVER", fields[0]}, {u"SERVER", fields[1]}, {u"DATABASE", fields[2]}};
    if (domainUser) {
        expected.emplace_back(u"TRUSTED_CONNECTION", u"Yes");
    } else {
        expected.emplace_back(u"UID", fields[3]);
        expected.emplace_back(u"PWD", fields[4]);
    }
    expected.insert(expected.end(), optionAttributes.begin(), optionAttributes.end());
    Require(*attributes == expected);
    // The value on its own reads back the same way.
    for (const std::u16string& field : fields) {
        const auto alone = ParseOdbc(u"K=" + OdbcValue(field));
        Require(alone.has_value() && alone->size() == 1 && (*alone)[0].second == field);
    }
    return 0;
}
