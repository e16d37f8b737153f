#pragma once
// TulPaths.ini, the companion-program settings file that the console writes and the service reads: its keys,
// their defaults and the order of a save. Both ends load it through LoadCompanionSettings, so they read every
// value alike.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/Companions.h"

struct ProgramSettings {
    std::u16string path; // DosyaYolu
    bool autoRun = false;
    bool autoRestart = false;
};

struct CompanionSettings {
    std::array<ProgramSettings, kCompanionCount> programs;
    bool kurGetir = false; // [Kurlar] OtomatikKurGetir
    bool mesajAl = true;   // [Mesaj] MesajAl
};

// One key of the file as the profile functions read it: its value, or none when the key is absent.
using KeyReader = std::function<std::optional<std::u16string>(std::u16string_view section, std::u16string_view key)>;

// Loads the settings key by key in table order; switches as ReadSwitch reads them. programFilesDir is asked
// afresh for every row whose DosyaYolu is absent; a DosyaYolu that is present and empty stays empty.
CompanionSettings LoadCompanionSettings(const KeyReader& read, const std::function<std::u16string()>& programFilesDir);

struct SettingsEntry {
    std::u16string_view section;
    std::u16string_view key;
    std::u16string value;
};

// The fourteen keys of a save, in the order they are written: each program's DosyaYolu, AutoRun, AutoRestart,
// then OtomatikKurGetir of Kurlar and MesajAl of Mesaj; switches as "1" or "0".
std::vector<SettingsEntry> SettingsEntries(const CompanionSettings& settings);
