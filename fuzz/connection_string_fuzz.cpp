// Any connection settings a SERVER message can carry, and any driver name the settings file can hold: the
// connection string built from them, read back by the rules of ODBC, must give exactly the attributes that were
// meant, each value unchanged. A value that could end its attribute or start another one would show here. And any
// [Database] Options: only the keys the console takes, each value within its key's rule, and as it is shown, no
// value of any other.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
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

// An attribute as the driver manager reads it, and whether its value was written in braces.
struct ReadAttribute {
    Attribute attribute;
    bool braced = false;
};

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
std::optional<std::vector<ReadAttribute>> ReadOdbc(std::u16string_view text) {
    std::vector<ReadAttribute> attributes;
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
        const bool braced = valueAt < text.size() && text[valueAt] == u'{';
        if (braced) {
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
        attributes.push_back({{Upper(keyword), std::move(value)}, braced});
        if (at < text.size()) ++at; // the ";"
    }
    return attributes;
}

std::optional<std::vector<Attribute>> ParseOdbc(std::u16string_view text) {
    const auto read = ReadOdbc(text);
    if (!read) return std::nullopt;
    std::vector<Attribute> attributes;
    for (const ReadAttribute& one : *read)
        attributes.push_back(one.attribute);
    return attributes;
}

std::u16string Lower(std::u16string_view text) {
    std::u16string lower(text);
    for (char16_t& unit : lower)
        if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit + 32);
    return lower;
}

bool Only(std::u16string_view value, bool (*fits)(char16_t)) { return std::all_of(value.begin(), value.end(), fits); }

bool HostUnit(char16_t u) {
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'.' || u == u'-' ||
           u == u'_';
}

bool OneOf(std::u16string_view value, std::initializer_list<std::u16string_view> words) {
    return std::find(words.begin(), words.end(), Lower(value)) != words.end();
}

// The keys Options takes, by their driver's spelling, and whether a value (braces undone, blanks at its ends
// dropped) fits the key's rule, read plainly. None: the key is not taken.
std::optional<std::u16string_view> TakenSpelling(std::u16string_view upper) {
    for (const std::u16string_view spelling : {u"Encrypt",
                                               u"TrustServerCertificate",
                                               u"HostNameInCertificate",
                                               u"ServerCertificate",
                                               u"Language",
                                               u"App",
                                               u"WSID",
                                               u"SSLmode"})
        if (Upper(spelling) == upper) return spelling;
    return std::nullopt;
}

bool FitsItsKey(std::u16string_view upper, std::u16string_view value) {
    const bool plain = !value.empty() && Only(value, [](char16_t u) {
        return u != u'{' && u != u'}' && u != u';' && u >= 0x20 && !(u >= 0x7F && u <= 0x9F) && u != 0x2028 &&
               u != 0x2029;
    });
    if (!plain) return false;
    if (upper == u"ENCRYPT")
        return OneOf(value, {u"yes", u"no", u"true", u"false", u"mandatory", u"optional", u"strict"});
    if (upper == u"TRUSTSERVERCERTIFICATE") return OneOf(value, {u"yes", u"no", u"true", u"false"});
    if (upper == u"SSLMODE")
        return OneOf(value, {u"disable", u"allow", u"prefer", u"require", u"verify-ca", u"verify-full"});
    if (upper == u"HOSTNAMEINCERTIFICATE") return Only(value, HostUnit);
    if (upper == u"WSID") return value.size() <= 128 && Only(value, HostUnit);
    if (upper == u"LANGUAGE")
        return Only(value, [](char16_t u) {
            return (HostUnit(u) && u != u'.') || (u >= 0xC0 && u <= 0x1FFF && u != 0xD7 && u != 0xF7) ||
                   (u >= 0x3040 && u <= 0xD7FF) || (u >= 0xF900 && u <= 0xFAFF);
        });
    if (upper == u"APP") return value.size() <= 128 && value.find(u'=') == std::u16string_view::npos;
    if (upper == u"SERVERCERTIFICATE")
        return value.size() > 3 && ((value[0] | 0x20) >= u'a' && (value[0] | 0x20) <= u'z') && value[1] == u':' &&
               (value[2] == u'\\' || value[2] == u'/');
    return false;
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

    // The options: what the console takes holds only the keys it takes, each once, each value within its key's
    // rule; and a text that the driver manager would read as it stands, holding nothing else, is taken as exactly
    // what the driver manager reads, its keys in their drivers' spelling and the words of a value in lower case.
    const ParsedConnectionOptions options = ParseConnectionOptions(fields[5]);
    std::vector<Attribute> optionAttributes;
    for (const ConnectionOption& option : options.options) {
        const std::u16string keyword = Upper(option.keyword);
        Require(TakenSpelling(keyword) == option.keyword && FitsItsKey(keyword, option.value));
        Require(!IsConsoleOwnedKeyword(keyword));
        for (const Attribute& earlier : optionAttributes)
            Require(earlier.first != keyword);
        optionAttributes.emplace_back(keyword, option.value);
    }
    if (options.fault) Require(options.options.empty() && !options.fault->empty());
    if (const auto read = ReadOdbc(fields[5])) {
        bool acceptable = true;
        std::vector<Attribute> meant;
        for (std::size_t i = 0; i < read->size(); ++i) {
            const auto& [keyword, value] = (*read)[i].attribute;
            acceptable = acceptable && !(*read)[i].braced && TakenSpelling(keyword) && FitsItsKey(keyword, value);
            for (std::size_t j = 0; j < i; ++j)
                acceptable = acceptable && (*read)[j].attribute.first != keyword;
            const bool word = keyword == u"ENCRYPT" || keyword == u"TRUSTSERVERCERTIFICATE" || keyword == u"SSLMODE";
            meant.emplace_back(keyword, word ? Lower(value) : value);
        }
        Require(acceptable == !options.fault);
        if (acceptable) Require(optionAttributes == meant);
    }

    // As a box or the support text shows it: what is taken as it stands, and otherwise, cut at each ";", nothing but
    // blanks, "(gizli)" or a readable keyword with "(gizli)" or a value within that key's rule.
    const std::u16string shown = ShownConnectionOptions(fields[5]);
    if (!options.fault) Require(shown == fields[5]);
    for (std::size_t at = 0; at <= shown.size();) {
        const std::size_t end = std::min(shown.find(u';', at), shown.size());
        const std::u16string_view piece = Trimmed(std::u16string_view(shown).substr(at, end - at));
        at = end + 1;
        if (piece.empty() || piece == u"(gizli)") continue;
        const std::size_t equals = piece.find(u'=');
        Require(equals != std::u16string_view::npos);
        const std::u16string_view keyword = Trimmed(piece.substr(0, equals));
        const std::u16string_view value = Trimmed(piece.substr(equals + 1));
        Require(!keyword.empty() && keyword.find_first_of(kForbidden) == std::u16string_view::npos);
        Require(value == u"(gizli)" || FitsItsKey(Upper(keyword), value));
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
