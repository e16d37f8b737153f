#include "support/ConsoleDiagnostics.h"

#include <algorithm>
#include <utility>

#include "db/ConnectionString.h"
#include "link/LinkConfig.h"
#include "protocol/Numbers.h"

namespace {

constexpr std::u16string_view kNewLine = u"\r\n";
constexpr std::u16string_view kMask = u"(gizli)";
// A text secret shorter than this, or a number of fewer digits than the next, is ordinary text: "a", "1", "26".
constexpr std::size_t kShortestText = 4;
constexpr std::size_t kShortestNumber = 5;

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

bool IsDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

bool JoinsDigits(char16_t unit) { return unit == u'.' || unit == u','; }

// Whether text[begin, end) is a word of its own at its start: nothing is asked where its first unit is no letter or
// digit; else the unit before it is none either, and a digit is not the first of a number's part after "." or ",".
bool StartsWord(std::u16string_view text, std::size_t begin) {
    const char16_t first = text[begin];
    if (!IsWordUnit(first) || begin == 0) return true;
    if (IsWordUnit(text[begin - 1])) return false;
    return !(IsDigit(first) && begin >= 2 && JoinsDigits(text[begin - 1]) && IsDigit(text[begin - 2]));
}

bool EndsWord(std::u16string_view text, std::size_t end) {
    const char16_t last = text[end - 1];
    if (!IsWordUnit(last) || end == text.size()) return true;
    if (IsWordUnit(text[end])) return false;
    return !(IsDigit(last) && end + 1 < text.size() && JoinsDigits(text[end]) && IsDigit(text[end + 1]));
}

bool IsWord(std::u16string_view text, std::size_t begin, std::size_t end) {
    return StartsWord(text, begin) && EndsWord(text, end);
}

std::size_t DigitCount(std::uint32_t value, unsigned base) {
    std::size_t count = 1;
    for (; value >= base; value /= base)
        ++count;
    return count;
}

// The value of a word in the given base, leading zeros and all; none when it is no such number of 32 bits.
std::optional<std::uint32_t> ValueOf(std::u16string_view word, unsigned base) {
    const auto value = ParseDigits(word, base, 0xFFFFFFFFu);
    if (!value) return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

std::u16string Doubled(std::u16string_view text, char16_t unit) {
    std::u16string doubled;
    for (const char16_t c : text) {
        doubled += c;
        if (c == unit) doubled += c;
    }
    return doubled;
}

// The secrets the mask could not search for, by name and the kind of shortness, never by value; empty: none.
std::u16string UnsearchedLine(const std::vector<SecretMask::Secret>& secrets) {
    if (secrets.empty()) return {};
    std::u16string named;
    for (const SecretMask::Secret which : secrets) {
        if (!named.empty()) named += u", ";
        switch (which) {
        case SecretMask::Secret::Password: named += u"veritabanı parolası (dört karakterden kısa)"; break;
        case SecretMask::Secret::LinkKey: named += u"LinkKey (dört karakterden kısa)"; break;
        case SecretMask::Secret::LinkSeed: named += u"LinkSeed (beş basamaktan kısa)"; break;
        }
    }
    return (secrets.size() == 1 ? u"Aranamayan sır: " : u"Aranamayan sırlar: ") + named +
           u"; servisin gönderdiklerinde açık durabilir.";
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

void SecretMask::AddText(std::u16string_view secret, Secret which) {
    if (secret.empty()) return;
    if (secret.size() < kShortestText) {
        unsearched_[static_cast<std::size_t>(which)] = true;
        return;
    }
    // Apply sees control characters as VisibleControls wrote them.
    for (const std::u16string& form :
         {std::u16string(secret), Doubled(secret, u'}'), Doubled(secret, u'"'), Doubled(secret, u'\'')}) {
        std::u16string spelling = Folded(VisibleControls(form));
        if (std::find(spellings_.begin(), spellings_.end(), spelling) == spellings_.end())
            spellings_.push_back(std::move(spelling));
    }
}

void SecretMask::AddSeed(std::uint32_t seed) {
    // Some spelling is too short exactly when the hexadecimal one is, as it is never the longer of the two.
    if (DigitCount(seed, 16) < kShortestNumber) unsearched_[static_cast<std::size_t>(Secret::LinkSeed)] = true;
    if (std::find(seeds_.begin(), seeds_.end(), seed) == seeds_.end()) seeds_.push_back(seed);
}

std::vector<SecretMask::Secret> SecretMask::Unsearched() const {
    std::vector<Secret> secrets;
    for (const Secret which : {Secret::Password, Secret::LinkKey, Secret::LinkSeed})
        if (unsearched_[static_cast<std::size_t>(which)]) secrets.push_back(which);
    return secrets;
}

std::u16string SecretMask::Apply(std::u16string_view text) const {
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    const std::u16string folded = Folded(text);
    for (const std::u16string& spelling : spellings_)
        for (std::size_t at = folded.find(spelling); at != std::u16string::npos; at = folded.find(spelling, at + 1))
            if (IsWord(text, at, at + spelling.size())) spans.emplace_back(at, at + spelling.size());
    // Each word read as a number in each spelling of a seed that is long enough to be searched for.
    for (std::size_t at = 0; !seeds_.empty() && at < text.size();) {
        if (!IsWordUnit(text[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && IsWordUnit(text[end]))
            ++end;
        const std::u16string_view word = text.substr(at, end - at);
        if (IsWord(text, at, end)) {
            const bool prefixed = word.size() > 2 && word[0] == u'0' && (word[1] == u'x' || word[1] == u'X');
            const auto decimal = ValueOf(word, 10);
            const auto hexadecimal = ValueOf(prefixed ? word.substr(2) : word, 16);
            // "-2128831035": the magnitude of a negative 32-bit number, whose bits are the seed's.
            const bool negative = at > 0 && text[at - 1] == u'-';
            const auto magnitude = negative ? ParseDigits(word, 10, 0x80000000u) : std::nullopt;
            for (const std::uint32_t seed : seeds_) {
                if (DigitCount(seed, 10) >= kShortestNumber && decimal == seed) spans.emplace_back(at, end);
                if (DigitCount(seed, 16) >= kShortestNumber && hexadecimal == seed) spans.emplace_back(at, end);
                if (seed > 0x7FFFFFFFu && magnitude && *magnitude == 0x100000000u - seed)
                    spans.emplace_back(at - 1, end);
            }
        }
        at = end;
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

void PasswordMemory::Saw(std::u16string_view password) {
    if (password.empty()) return;
    const auto same = std::find(seen_.begin(), seen_.end(), password);
    if (same != seen_.end()) seen_.erase(same);
    seen_.emplace_back(password);
    if (seen_.size() > kKept) seen_.pop_front();
}

std::u16string DiagnosticsText(const DiagnosticsFacts& facts) {
    SecretMask mask;
    for (const std::u16string& password : facts.passwords)
        mask.AddText(password, SecretMask::Secret::Password);
    mask.AddText(facts.link.linkKey, SecretMask::Secret::LinkKey);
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
        if (SameKey(key.name, u"LinkKey"))
            mask.AddText(*key.value, SecretMask::Secret::LinkKey);
        else if (const auto seed = ParseLinkSeed(*key.value))
            mask.AddSeed(*seed);
        else
            mask.AddText(*key.value, SecretMask::Secret::LinkSeed);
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
                    // [Database] Options as a box shows it: a refused entry may hold a secret.
                    const bool options = SameKey(section.name, u"Database") && SameKey(key.name, u"Options");
                    entry += IsSecretKey(key.name) ? std::u16string(kMask)
                             : options             ? shown(ShownConnectionOptions(*key.value))
                                                   : shown(*key.value);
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
    // Said below the first line, outside the mask: it holds nothing of the secrets but their names.
    text = mask.Apply(text);
    const std::u16string unsearched = UnsearchedLine(mask.Unsearched());
    if (!unsearched.empty()) text.insert(text.find(kNewLine) + kNewLine.size(), unsearched + std::u16string(kNewLine));
    return text;
}
