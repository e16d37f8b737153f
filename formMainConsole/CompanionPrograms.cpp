#include "formMainConsole/CompanionPrograms.h"

#include "link/LinkMessages.h"

namespace {

constexpr std::u16string_view kNotRunning = u"KIRMIZI";

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

std::optional<std::uint64_t> ParseDigits(std::u16string_view digits, unsigned base, std::size_t maxDigits,
                                         std::uint64_t limit) {
    if (digits.empty() || digits.size() > maxDigits) return std::nullopt;
    std::uint64_t value = 0;
    for (const char16_t c : digits) {
        const int d = HexDigit(c);
        if (d < 0 || static_cast<unsigned>(d) >= base) return std::nullopt;
        value = value * base + static_cast<unsigned>(d);
        if (value > limit) return std::nullopt;
    }
    return value;
}

std::u16string_view Switch(bool on) { return on ? u"1" : u"0"; }

std::u16string TwoDigits(int value) {
    return {static_cast<char16_t>(u'0' + (value / 10) % 10), static_cast<char16_t>(u'0' + value % 10)};
}

} // namespace

std::optional<std::int64_t> ParseWholeNumber(std::u16string_view text) {
    if (text.size() >= 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
        // Eight digits are 32 bits; a value above 7FFFFFFF is the negative number of the same bits.
        if (const auto bits = ParseDigits(text.substr(2), 16, 8, 0xFFFFFFFFu))
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(*bits));
        return std::nullopt;
    }
    if (!text.empty() && text[0] == u'$') {
        if (const auto bits = ParseDigits(text.substr(1), 16, 8, 0xFFFFFFFFu))
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(*bits));
        return std::nullopt;
    }
    bool negative = false;
    if (!text.empty() && (text[0] == u'-' || text[0] == u'+')) {
        negative = text[0] == u'-';
        text.remove_prefix(1);
    }
    const auto magnitude = ParseDigits(text, 10, text.size(), negative ? 2147483648u : 2147483647u);
    if (!magnitude) return std::nullopt;
    const auto value = static_cast<std::int64_t>(*magnitude);
    return negative ? -value : value;
}

bool ReadSwitch(const std::optional<std::u16string>& value, bool defaultValue) {
    if (!value) return defaultValue;
    const auto number = ParseWholeNumber(*value);
    return number ? *number != 0 : defaultValue;
}

CompanionSettings LoadCompanionSettings(const KeyReader& read, const std::function<std::u16string()>& programFilesDir) {
    CompanionSettings settings;
    for (std::size_t row = 0; row < kCompanionCount; ++row) {
        const CompanionProgram& program = kCompanionPrograms[row];
        ProgramSettings& values = settings.programs[row];
        if (auto path = read(program.name, u"DosyaYolu"))
            values.path = std::move(*path);
        else
            values.path = programFilesDir() + std::u16string(program.defaultPath);
        values.autoRun = ReadSwitch(read(program.name, u"AutoRun"), false);
        values.autoRestart = ReadSwitch(read(program.name, u"AutoRestart"), false);
    }
    settings.kurGetir = ReadSwitch(read(u"Kurlar", u"OtomatikKurGetir"), false);
    settings.mesajAl = ReadSwitch(read(u"Mesaj", u"MesajAl"), true);
    return settings;
}

std::vector<SettingsEntry> SettingsEntries(const CompanionSettings& settings) {
    std::vector<SettingsEntry> entries;
    for (std::size_t row = 0; row < kCompanionCount; ++row) {
        const std::u16string_view section = kCompanionPrograms[row].name;
        const ProgramSettings& values = settings.programs[row];
        entries.push_back({section, u"DosyaYolu", values.path});
        entries.push_back({section, u"AutoRun", std::u16string(Switch(values.autoRun))});
        entries.push_back({section, u"AutoRestart", std::u16string(Switch(values.autoRestart))});
    }
    entries.push_back({u"Kurlar", u"OtomatikKurGetir", std::u16string(Switch(settings.kurGetir))});
    entries.push_back({u"Mesaj", u"MesajAl", std::u16string(Switch(settings.mesajAl))});
    return entries;
}

PathParts SplitPath(std::u16string_view path) {
    const std::size_t last = path.find_last_of(u"\\:");
    if (last == std::u16string_view::npos) return {{}, std::u16string(path)};
    return {std::u16string(path.substr(0, last + 1)), std::u16string(path.substr(last + 1))};
}

bool IsProgramsExecutable(std::size_t row, std::u16string_view chosenPath) {
    return row < kCompanionCount && SplitPath(chosenPath).name == kCompanionPrograms[row].exeName;
}

std::u16string CommandMessage(CompanionCommand command, std::size_t row) {
    const std::u16string_view tag = command == CompanionCommand::Run ? u"CALISTIR:" : u"KAPAT:";
    return std::u16string(tag) + std::u16string(kCompanionPrograms.at(row).word) + u":";
}

std::array<bool, kCompanionCount> RunStatesOf(std::u16string_view prgStat) {
    std::array<bool, kCompanionCount> running{};
    for (std::size_t row = 0; row < kCompanionCount; ++row)
        running[row] = GetField(prgStat, static_cast<int>(row) + 2) != kNotRunning;
    return running;
}

std::u16string_view LampCaption(bool running) { return running ? u"Çalışıyor" : u"Çalışmıyor"; }

std::u16string AccessibleNameOf(std::size_t row, std::u16string_view caption) {
    return std::u16string(kCompanionPrograms.at(row).name) + u": " + std::u16string(caption);
}

std::u16string ClockTimeText(const ClockTime& time) {
    return TwoDigits(time.hour) + u":" + TwoDigits(time.minute) + u":" + TwoDigits(time.second);
}

std::u16string LastReportText(const std::optional<ClockTime>& lastReport) {
    if (!lastReport) return u"Henüz rapor yok";
    return u"Son rapor: " + ClockTimeText(*lastReport);
}
