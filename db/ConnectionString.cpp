#include "db/ConnectionString.h"

#include <algorithm>
#include <array>
#include <span>

#include "protocol/Numbers.h"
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

std::u16string AsciiLower(std::u16string_view text) {
    std::u16string lower(text);
    for (char16_t& unit : lower)
        if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit - u'A' + u'a');
    return lower;
}

// What stands for a value that may not be shown.
constexpr std::u16string_view kHidden = u"(gizli)";

// One entry of Options as written: its keyword, blanks at its ends dropped; its value as written, braces and all,
// at [valueBegin, valueEnd) of the text; and the value as meant, braces undone.
struct OptionsEntry {
    std::u16string_view keyword;
    std::size_t valueBegin = 0;
    std::size_t valueEnd = 0;
    bool braced = false;
    std::u16string value;
};

// Where the text stops following the rules of a connection string: what is wrong there, and from where nothing
// of it can be told apart as keyword and value.
struct BrokenOptions {
    std::size_t hiddenFrom = 0;
    std::u16string fault;
};

struct OptionsText {
    std::vector<OptionsEntry> entries; // up to where the text breaks the rules
    std::optional<BrokenOptions> broken;
};

// An entry that breaks the rules is named by its place: its text may be a secret.
std::u16string EntryByPlace(std::size_t place) { return ToDecimal(place) + u". girdi"; }

OptionsText ReadOptionsText(std::u16string_view text) {
    OptionsText read;
    const auto broken = [&](std::size_t hiddenFrom, std::u16string fault) {
        read.broken = BrokenOptions{hiddenFrom, std::move(fault)};
        return read;
    };
    std::size_t at = 0;
    std::size_t place = 0; // of the entry, empty ones not counted
    while (at < text.size()) {
        std::size_t first = at;
        while (first < text.size() && IsBlank(text[first]))
            ++first;
        const std::size_t equals = text.find_first_of(u"=;", at);
        if (equals == std::u16string_view::npos || text[equals] == u';') {
            const std::size_t end = std::min(equals, text.size());
            if (first < end) return broken(first, EntryByPlace(place + 1) + u" anahtar=değer biçiminde değil");
            at = end == text.size() ? end : end + 1;
            continue;
        }
        ++place;
        const std::u16string_view keyword = Trimmed(text.substr(at, equals - at));
        if (keyword.empty()) return broken(first, EntryByPlace(place) + u" anahtar=değer biçiminde değil");
        if (keyword.find_first_of(kSpecial) != std::u16string_view::npos)
            return broken(first, EntryByPlace(place) + u"nin anahtarında []{}(),;?*=!@ karakterleri bulunamaz");

        std::size_t valueAt = equals + 1;
        while (valueAt < text.size() && IsBlank(text[valueAt]))
            ++valueAt;
        OptionsEntry entry{keyword, valueAt, valueAt, false, {}};
        if (valueAt < text.size() && text[valueAt] == u'{') {
            entry.braced = true;
            std::size_t i = valueAt + 1;
            for (;; ++i) {
                if (i >= text.size())
                    return broken(valueAt, Quoted(keyword) + u" değerinin \"{\" ile açılan kısmı kapanmıyor");
                if (text[i] != u'}') {
                    entry.value += text[i];
                } else if (i + 1 < text.size() && text[i + 1] == u'}') {
                    entry.value += u'}';
                    ++i;
                } else {
                    break;
                }
            }
            entry.valueEnd = i + 1;
            at = i + 1;
            while (at < text.size() && IsBlank(text[at]))
                ++at;
            if (at < text.size() && text[at] != u';')
                return broken(valueAt, Quoted(keyword) + u" değerinde kapanan \"}\" ardından \";\" bekleniyor");
        } else {
            const std::size_t end = std::min(text.find(u';', valueAt), text.size());
            const std::u16string_view value = Trimmed(text.substr(valueAt, end - valueAt));
            entry.value = value;
            entry.valueEnd = valueAt + value.size();
            at = end;
        }
        if (at < text.size()) ++at; // the ";"
        read.entries.push_back(std::move(entry));
    }
    return read;
}

bool IsAsciiLetter(char16_t unit) { return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z'); }
bool IsDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

// C0, DEL, C1, and the line and paragraph separators.
bool IsControl(char16_t unit) {
    return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F) || unit == 0x2028 || unit == 0x2029;
}

// The letters of the alphabets beyond ASCII, roughly but without a Unicode table: Latin from "À" on (Turkish
// among them) to Greek, Cyrillic, Arabic and the rest up to U+1FFF, and kana, Chinese and Korean; not the signs,
// blanks and punctuation of Latin-1 and of U+2000 to U+303F.
bool IsLetterBeyondAscii(char16_t unit) {
    return (unit >= 0xC0 && unit <= 0x1FFF && unit != 0xD7 && unit != 0xF7) || (unit >= 0x3040 && unit <= 0xD7FF) ||
           (unit >= 0xF900 && unit <= 0xFAFF);
}

template <typename Unit>
bool AllOf(std::u16string_view value, Unit fits) {
    return std::all_of(value.begin(), value.end(), fits);
}

bool IsHostName(std::u16string_view value) {
    return AllOf(value, [](char16_t unit) {
        return IsAsciiLetter(unit) || IsDigit(unit) || unit == u'.' || unit == u'-' || unit == u'_';
    });
}

// SQL Server keeps a workstation and a program name in 128 characters.
constexpr std::size_t kLongestName = 128;

bool IsWorkstationName(std::u16string_view value) { return value.size() <= kLongestName && IsHostName(value); }

bool IsLanguageName(std::u16string_view value) {
    return AllOf(value, [](char16_t unit) {
        return IsAsciiLetter(unit) || IsDigit(unit) || unit == u'_' || unit == u'-' || IsLetterBeyondAscii(unit);
    });
}

bool IsApplicationName(std::u16string_view value) {
    return value.size() <= kLongestName && value.find(u'=') == std::u16string_view::npos;
}

// "X:\..." or "X:/...": a path on this machine. A path that names another one ("\\host\...", "//host/...", also
// in the "\\?\UNC\" form) would make the driver reach that machine to read the file.
bool IsLocalPath(std::u16string_view value) {
    return value.size() > 3 && IsAsciiLetter(value[0]) && value[1] == u':' && (value[2] == u'\\' || value[2] == u'/');
}

// A keyword that Options takes: as the driver's documentation spells it, the words its value may be (any letter
// case) or else the rule it must fit, and what it may be, in Turkish.
struct TakenKeyword {
    std::u16string_view keyword;
    std::span<const std::u16string_view> words;
    bool (*fits)(std::u16string_view value);
    std::u16string_view may;
};

constexpr std::u16string_view kEncryptWords[] = {
    u"yes", u"no", u"true", u"false", u"mandatory", u"optional", u"strict"};
constexpr std::u16string_view kYesNoWords[] = {u"yes", u"no", u"true", u"false"};
constexpr std::u16string_view kSslModeWords[] = {
    u"disable", u"allow", u"prefer", u"require", u"verify-ca", u"verify-full"};

constexpr TakenKeyword kTaken[] = {
    {u"Encrypt", kEncryptWords, nullptr, u"yes, no, true, false, mandatory, optional ya da strict olmalı"},
    {u"TrustServerCertificate", kYesNoWords, nullptr, u"yes, no, true ya da false olmalı"},
    {u"HostNameInCertificate",
     {},
     IsHostName,
     u"bir makine adı olmalı: ASCII harfler, rakamlar, \".\", \"-\" ve \"_\""},
    {u"ServerCertificate",
     {},
     IsLocalPath,
     u"bu makinedeki bir dosyanın tam yolu olmalı (C:\\... gibi); başka bir makineye giden yol (\\\\makine\\... ya "
     u"da //makine/...) olamaz, {, }, ; ve denetim karakterleri bulunamaz"},
    {u"Language",
     {},
     IsLanguageName,
     u"bir dil adı olmalı: harfler (Türkçe ve başka alfabelerin harfleri de), rakamlar, \"_\" ve \"-\""},
    {u"App",
     {},
     IsApplicationName,
     u"en çok 128 karakterlik bir metin olmalı; {, }, ;, = ve denetim karakterleri bulunamaz"},
    {u"WSID",
     {},
     IsWorkstationName,
     u"en çok 128 karakterlik bir makine adı olmalı: ASCII harfler, rakamlar, \".\", \"-\" ve \"_\""},
    {u"SSLmode", kSslModeWords, nullptr, u"disable, allow, prefer, require, verify-ca ya da verify-full olmalı"},
};

// The same keywords, as a refusal names them.
constexpr std::u16string_view kTakenKeywords = u"Encrypt, TrustServerCertificate, HostNameInCertificate, "
                                               u"ServerCertificate, Language, App, WSID (Microsoft'un SQL Server "
                                               u"sürücüleri) ve SSLmode (psqlODBC)";

const TakenKeyword* TakenKeywordOf(std::u16string_view keyword) {
    const std::u16string upper = AsciiUpper(keyword);
    for (const TakenKeyword& taken : kTaken)
        if (AsciiUpper(taken.keyword) == upper) return &taken;
    return nullptr;
}

bool Fits(const TakenKeyword& taken, const OptionsEntry& entry) {
    const std::u16string_view value = entry.value;
    if (entry.braced || value.empty()) return false;
    if (!AllOf(value, [](char16_t unit) { return unit != u'{' && unit != u'}' && unit != u';' && !IsControl(unit); }))
        return false;
    if (taken.fits != nullptr) return taken.fits(value);
    const std::u16string lower = AsciiLower(value);
    return std::find(taken.words.begin(), taken.words.end(), lower) != taken.words.end();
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
    const OptionsText read = ReadOptionsText(text);
    ParsedConnectionOptions parsed;
    const auto fault = [&](std::u16string reason) {
        parsed.options.clear();
        parsed.fault = std::move(reason);
        return parsed;
    };
    for (const OptionsEntry& entry : read.entries) {
        const TakenKeyword* taken = TakenKeywordOf(entry.keyword);
        if (taken == nullptr) {
            if (IsConsoleOwnedKeyword(entry.keyword))
                return fault(Quoted(entry.keyword) +
                             u" konsolun kendi bağlantı ayarıdır (sunucu, veritabanı ve oturum servisin SERVER "
                             u"iletisinden, sürücü Driver anahtarından gelir); Options yalnızca şu anahtarları alır: " +
                             std::u16string(kTakenKeywords));
            return fault(Quoted(entry.keyword) +
                         u" anahtarı alınmaz: başka anahtarlar parolayı başka bir makineye gönderebilir ya da oturum "
                         u"açılırken SQL çalıştırabilir; Options yalnızca şu anahtarları alır: " +
                         std::u16string(kTakenKeywords));
        }
        const bool twice = std::any_of(parsed.options.begin(), parsed.options.end(), [&](const ConnectionOption& o) {
            return o.keyword == taken->keyword;
        });
        if (twice) return fault(Quoted(entry.keyword) + u" iki kez verilmiş");
        if (!Fits(*taken, entry)) return fault(Quoted(entry.keyword) + u" değeri " + std::u16string(taken->may));
        std::u16string value(entry.value);
        if (taken->fits == nullptr) value = AsciiLower(value);
        parsed.options.push_back({std::u16string(taken->keyword), std::move(value)});
    }
    if (read.broken) return fault(read.broken->fault);
    return parsed;
}

std::u16string ShownConnectionOptions(std::u16string_view text) {
    const OptionsText read = ReadOptionsText(text);
    std::u16string shown;
    std::size_t at = 0;
    for (const OptionsEntry& entry : read.entries) {
        shown += text.substr(at, entry.valueBegin - at);
        const TakenKeyword* taken = TakenKeywordOf(entry.keyword);
        if (taken != nullptr && Fits(*taken, entry)) {
            shown += text.substr(entry.valueBegin, entry.valueEnd - entry.valueBegin);
        } else {
            shown += kHidden;
        }
        at = entry.valueEnd;
    }
    if (read.broken) {
        shown += text.substr(at, read.broken->hiddenFrom - at);
        shown += kHidden;
    } else {
        shown += text.substr(at);
    }
    return shown;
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
