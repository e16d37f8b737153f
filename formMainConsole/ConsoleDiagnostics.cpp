#include "formMainConsole/ConsoleDiagnostics.h"

#include <algorithm>
#include <string_view>

#include "protocol/Numbers.h"

namespace {

constexpr std::u16string_view kNewLine = u"\r\n";

// The text's lines, whatever ends them; a last line break ends the last line rather than starting an empty one.
std::vector<std::u16string_view> LinesOf(std::u16string_view text) {
    std::vector<std::u16string_view> lines;
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != u'\r' && text[at] != u'\n') continue;
        lines.push_back(text.substr(start, at - start));
        if (text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n') ++at;
        start = at + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

char16_t Lower(char16_t unit) { return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 32) : unit; }

bool SameKey(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return Lower(x) == Lower(y); });
}

std::u16string_view Trimmed(std::u16string_view text) {
    const auto blank = [](char16_t unit) { return unit == u' ' || unit == u'\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// A settings line as it stands, but for the value of a key that is a secret.
std::u16string ShownSettingsLine(std::u16string_view line) {
    const std::size_t equals = line.find(u'=');
    if (equals == std::u16string_view::npos) return std::u16string(line);
    const std::u16string_view key = Trimmed(line.substr(0, equals));
    if (SameKey(key, u"LinkKey") || SameKey(key, u"LinkSeed"))
        return std::u16string(line.substr(0, equals + 1)) + u"(gizli)";
    return std::u16string(line);
}

std::u16string OrNever(const std::u16string& when) { return when.empty() ? u"hiç gelmedi" : when; }

} // namespace

std::u16string DiagnosticsText(const DiagnosticsFacts& facts) {
    std::u16string text;
    const auto line = [&text](std::u16string_view part) {
        text += part;
        text += kNewLine;
    };
    line(u"Pelorin Console tanılama bilgisi, " + facts.now);
    line(u"Konsol: Uyarlama " + facts.consoleVersion + u" Derleme " + facts.consoleBuild);
    const std::u16string port = facts.port == 0 ? std::u16string(u"bilinmiyor") : ToDecimal(facts.port);
    line(u"Servis: Uyarlama " + facts.serviceVersion + u" Derleme " + facts.serviceBuild + u", PL Port " + port);
    line(u"Son SERVER: " + OrNever(facts.lastServer));
    line(u"Son PRGSTAT: " + OrNever(facts.lastRunStates));
    line(u"Aktif bağlantı sayısı: " + facts.connections);
    line(u"Veritabanı: sunucu " + facts.databaseServer + u", veritabanı " + facts.databaseName);
    line(u"Programlar:");
    for (std::size_t row = 0; row < kCompanionCount; ++row) {
        const std::optional<bool>& running = facts.running[row];
        std::u16string lamp = !running ? u"bilinmiyor" : *running ? u"çalışıyor" : u"çalışmıyor";
        for (const std::u16string_view part : LinesOf(facts.history[row]))
            lamp += u"; " + std::u16string(part);
        line(u"  " + std::u16string(kCompanionPrograms[row].name) + u": " + lamp);
    }
    for (const SettingsFileFacts& file : facts.files) {
        line(u"Ayarlar dosyası: " + file.path);
        if (!file.text) {
            line(u"  (" + file.failure + u")");
            continue;
        }
        for (const std::u16string_view part : LinesOf(*file.text))
            line(u"  " + ShownSettingsLine(part));
    }
    const std::vector<std::u16string_view> log = LinesOf(facts.log);
    line(u"Log (son 200 satır):");
    for (std::size_t at = log.size() > kDiagnosticsLogLines ? log.size() - kDiagnosticsLogLines : 0; at < log.size();
         ++at)
        line(u"  " + std::u16string(log[at]));
    return text;
}
