#include "support/ConsoleDiagnostics.h"

#include <algorithm>
#include <utility>

#include "link/LinkConfig.h"
#include "protocol/Numbers.h"

namespace {

constexpr std::u16string_view kNewLine = u"\r\n";
constexpr std::u16string_view kMask = u"(gizli)";
// Shorter spellings of a secret are masked only where they stand alone.
constexpr std::size_t kShortestAnywhere = 4;

// The text's lines, each ended by CR LF; a last CR LF ends the last line rather than starting an empty one. A lone
// CR or LF is no line break: it stays in its line, to be shown as an escape.
std::vector<std::u16string_view> LinesOf(std::u16string_view text) {
    std::vector<std::u16string_view> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find(kNewLine, start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + kNewLine.size();
    }
    return lines;
}

char16_t Lower(char16_t unit) { return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 32) : unit; }

bool SameKey(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return Lower(x) == Lower(y); });
}

bool IsSecretKey(std::u16string_view key) { return SameKey(key, u"LinkKey") || SameKey(key, u"LinkSeed"); }

// One letter case for ASCII, Latin-1 and the Turkish letters, unit for unit, so that positions stay where they are.
// The dotted and dotless I of either case are all one letter here.
char16_t Folded(char16_t unit) {
    if (unit == u'İ' || unit == u'ı' || unit == u'I') return u'i';
    if (unit == u'Ğ' || unit == u'Ş') return static_cast<char16_t>(unit + 1);
    if (unit >= u'À' && unit <= u'Þ' && unit != u'×') return static_cast<char16_t>(unit + 32);
    return Lower(unit);
}

std::u16string Folded(std::u16string_view text) {
    std::u16string folded(text);
    std::transform(folded.begin(), folded.end(), folded.begin(), [](char16_t unit) { return Folded(unit); });
    return folded;
}

// A letter or digit of a word: ASCII ones and every unit beyond ASCII (Turkish letters among them).
bool IsWordUnit(char16_t unit) {
    return (unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') ||
           unit >= 0x80;
}

bool StandsAlone(std::u16string_view text, std::size_t begin, std::size_t end) {
    return (begin == 0 || !IsWordUnit(text[begin - 1])) && (end == text.size() || !IsWordUnit(text[end]));
}

std::u16string Doubled(std::u16string_view text, char16_t unit) {
    std::u16string doubled;
    for (const char16_t c : text) {
        doubled += c;
        if (c == unit) doubled += c;
    }
    return doubled;
}

std::u16string HexDigits(std::uint32_t value) {
    constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    std::u16string digits;
    do {
        digits.insert(digits.begin(), kDigits[value % 16]);
        value /= 16;
    } while (value != 0);
    return digits;
}

std::u16string OrNever(const std::u16string& when) { return when.empty() ? u"hiç gelmedi" : when; }

} // namespace

std::u16string VisibleControls(std::u16string_view text) {
    constexpr char16_t kHex[] = u"0123456789ABCDEF";
    std::u16string shown;
    shown.reserve(text.size());
    for (const char16_t unit : text) {
        if (unit == u'\r') {
            shown += u"\\r";
        } else if (unit == u'\n') {
            shown += u"\\n";
        } else if (unit == u'\t') {
            shown += u"\\t";
        } else if (unit < 0x20 || (unit >= 0x7F && unit <= 0x9F)) {
            shown += {u'\\', u'x', kHex[unit >> 4], kHex[unit & 15]};
        } else if (unit == 0x2028 || unit == 0x2029) {
            shown += unit == 0x2028 ? u"\\u2028" : u"\\u2029";
        } else {
            shown += unit;
        }
    }
    return shown;
}

void SecretMask::AddText(std::u16string_view secret) {
    if (secret.empty()) return;
    // Apply sees control characters as VisibleControls wrote them.
    for (const std::u16string& form :
         {std::u16string(secret), Doubled(secret, u'}'), Doubled(secret, u'"'), Doubled(secret, u'\'')}) {
        std::u16string spelling = VisibleControls(form);
        if (std::find(spellings_.begin(), spellings_.end(), spelling) == spellings_.end())
            spellings_.push_back(std::move(spelling));
    }
}

void SecretMask::AddSeed(std::uint32_t seed) {
    // Wherever they occur when they are long enough; alone, any spelling of the value is found by reading each
    // word as a seed.
    AddText(ToDecimal(seed));
    AddText(HexDigits(seed));
    seeds_.push_back(seed);
}

std::u16string SecretMask::Apply(std::u16string_view text) const {
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    const std::u16string folded = Folded(text);
    for (const std::u16string& spelling : spellings_) {
        const std::u16string pattern = Folded(spelling);
        for (std::size_t at = folded.find(pattern); at != std::u16string::npos; at = folded.find(pattern, at + 1))
            if (pattern.size() >= kShortestAnywhere || StandsAlone(text, at, at + pattern.size()))
                spans.emplace_back(at, at + pattern.size());
    }
    if (!seeds_.empty()) {
        for (std::size_t at = 0; at < text.size();) {
            if (!IsWordUnit(text[at])) {
                ++at;
                continue;
            }
            std::size_t end = at;
            while (end < text.size() && IsWordUnit(text[end]))
                ++end;
            const std::u16string_view word = text.substr(at, end - at);
            const auto seed = ParseLinkSeed(word);
            const auto bare = ParseDigits(word, 16, 0xFFFFFFFFu, 8);
            for (const std::uint32_t secret : seeds_)
                if (seed == secret || bare == secret) spans.emplace_back(at, end);
            at = end;
        }
    }
    std::sort(spans.begin(), spans.end());
    std::u16string masked;
    std::size_t shownTo = 0;
    for (std::size_t i = 0; i < spans.size();) {
        const std::size_t begin = spans[i].first;
        std::size_t end = spans[i].second;
        // Spans that overlap or touch are one mask.
        for (++i; i < spans.size() && spans[i].first <= end; ++i)
            end = std::max(end, spans[i].second);
        masked += text.substr(shownTo, begin - shownTo);
        masked += kMask;
        shownTo = end;
    }
    masked += text.substr(shownTo);
    return masked;
}

std::u16string DiagnosticsText(const DiagnosticsFacts& facts) {
    SecretMask mask;
    mask.AddText(facts.password);
    mask.AddText(facts.link.linkKey);
    mask.AddSeed(facts.link.linkSeed);

    std::u16string text;
    const auto line = [&text](std::u16string_view part) {
        text += part;
        text += kNewLine;
    };
    const auto shown = [](std::u16string_view outside) { return VisibleControls(outside); };
    line(u"Pelorin Console tanılama bilgisi, " + facts.now);
    line(u"Konsol: Uyarlama " + facts.consoleVersion + u" Derleme " + facts.consoleBuild);
    const std::u16string port = facts.port == 0 ? std::u16string(u"bilinmiyor") : ToDecimal(facts.port);
    line(u"Servis: Uyarlama " + shown(facts.serviceVersion) + u" Derleme " + shown(facts.serviceBuild) + u", PL Port " +
         port);
    line(u"Son SERVER: " + OrNever(facts.lastServer));
    line(u"Son PRGSTAT: " + OrNever(facts.lastRunStates));
    line(u"Aktif bağlantı sayısı: " + shown(facts.connections));
    line(u"Veritabanı: sunucu " + shown(facts.databaseServer) + u", veritabanı " + shown(facts.databaseName));
    line(u"Programlar:");
    for (std::size_t row = 0; row < kCompanionCount; ++row) {
        const std::optional<bool>& running = facts.running[row];
        std::u16string lamp = !running ? u"bilinmiyor" : *running ? u"çalışıyor" : u"çalışmıyor";
        for (const std::u16string_view part : LinesOf(facts.history[row]))
            lamp += u"; " + shown(part);
        line(u"  " + std::u16string(kCompanionPrograms[row].name) + u": " + lamp);
    }
    // The file's own key and seed, should they differ from those the console took at its start, and those of a
    // section it does not read.
    auto maskSecret = [&mask](const ProfileKey& key) {
        if (!key.value || !IsSecretKey(key.name)) return;
        mask.AddText(*key.value);
        if (const auto seed = ParseLinkSeed(*key.value)) mask.AddSeed(*seed);
    };
    for (const SettingsFileFacts& file : facts.files) {
        line(u"Ayarlar dosyası: " + shown(file.path));
        if (!file.sections) {
            line(u"  (" + shown(file.failure) + u")");
            continue;
        }
        if (!file.unreadMark.empty()) line(u"  (" + shown(file.unreadMark) + u")");
        if (file.sections->empty()) line(u"  (konsolun okuyabildiği bir bölüm yok)");
        for (const ProfileSection& section : file.unread)
            std::for_each(section.keys.begin(), section.keys.end(), maskSecret);
        for (const ProfileSection& section : *file.sections) {
            line(u"  [" + shown(section.name) + u"]");
            for (const ProfileKey& key : section.keys) {
                std::u16string entry = u"  " + shown(key.name);
                if (key.value) {
                    entry += u'=';
                    entry += IsSecretKey(key.name) ? std::u16string(kMask) : shown(*key.value);
                }
                line(entry);
                maskSecret(key);
            }
        }
    }
    const std::vector<std::u16string_view> log = LinesOf(facts.log);
    line(u"Log (son 200 satır):");
    for (std::size_t at = log.size() > kDiagnosticsLogLines ? log.size() - kDiagnosticsLogLines : 0; at < log.size();
         ++at)
        line(u"  " + shown(log[at]));
    return mask.Apply(text);
}
