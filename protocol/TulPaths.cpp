#include "protocol/TulPaths.h"

#include "protocol/Numbers.h"

namespace {

std::u16string_view Switch(bool on) { return on ? u"1" : u"0"; }

} // namespace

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
