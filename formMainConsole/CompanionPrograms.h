#pragma once
// The four companion programs that the service starts and watches, and what the console makes of them without a
// window: the TulPaths.ini keys in the order they are written, reading switch values, the executable that a
// browse may choose, the command messages, the run states of a PRGSTAT: report and the texts that name a row.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t kCompanionCount = 4;

struct CompanionProgram {
    std::u16string_view name;        // the row's caption and its TulPaths.ini section
    std::u16string_view exeName;     // "Halvar.exe"
    std::u16string_view defaultPath; // appended to the Program Files directory
    std::u16string_view word;        // the command word of CALISTIR: and KAPAT:
};

inline constexpr std::array<CompanionProgram, kCompanionCount> kCompanionPrograms{{
    {u"Halvar", u"Halvar.exe", u"\\Varnoska\\Halvar\\Halvar.exe", u"HALVAR"},
    {u"Pennick", u"Pennick.exe", u"\\Varnoska\\Pennick\\Pennick.exe", u"PENNICK"},
    {u"Sorvent", u"Sorvent.exe", u"\\Varnoska\\Sorvent\\Sorvent.exe", u"SORVENT"},
    {u"Tamrisk", u"Tamrisk.exe", u"\\Varnoska\\Tamrisk\\Tamrisk.exe", u"TAMRISK"},
}};

// ---- TulPaths.ini --------------------------------------------------------------------------------------------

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

// A whole number as the settings file holds it: an optional sign and decimal digits within the signed 32-bit
// range, or one to eight hexadecimal digits behind "0x", "0X" or "$". No blanks, nothing else.
std::optional<std::int64_t> ParseWholeNumber(std::u16string_view text);

// A switch: any number other than zero is on, zero is off; an absent key, an empty value or a text that is no
// number gives the default.
bool ReadSwitch(const std::optional<std::u16string>& value, bool defaultValue);

// One key of the file as the profile functions read it: its value, or none when the key is absent.
using KeyReader = std::function<std::optional<std::u16string>(std::u16string_view section, std::u16string_view key)>;

// Loads the settings key by key in table order. programFilesDir is asked afresh for every row whose DosyaYolu
// is absent; a DosyaYolu that is present and empty stays empty.
CompanionSettings LoadCompanionSettings(const KeyReader& read, const std::function<std::u16string()>& programFilesDir);

struct SettingsEntry {
    std::u16string_view section;
    std::u16string_view key;
    std::u16string value;
};

// The fourteen keys of a save, in the order they are written: each program's DosyaYolu, AutoRun, AutoRestart,
// then OtomatikKurGetir of Kurlar and MesajAl of Mesaj; switches as "1" or "0".
std::vector<SettingsEntry> SettingsEntries(const CompanionSettings& settings);

// ---- Browsing --------------------------------------------------------------------------------------------------

struct PathParts {
    std::u16string directory; // up to and including the last "\" or ":"; empty without one
    std::u16string name;      // the rest
};

PathParts SplitPath(std::u16string_view path);

// True when the chosen file is the row's executable by name, letter case included.
bool IsProgramsExecutable(std::size_t row, std::u16string_view chosenPath);

// ---- Commands and reports --------------------------------------------------------------------------------------

enum class CompanionCommand { Run, Close };

// "CALISTIR:HALVAR:", "KAPAT:TAMRISK:"
std::u16string CommandMessage(CompanionCommand command, std::size_t row);

// The run state of each row in a PRGSTAT: message: fields 2 to 5; exactly "KIRMIZI" is not running, anything
// else (a missing field included) is running.
std::array<bool, kCompanionCount> RunStatesOf(std::u16string_view prgStat);

// "Çalışıyor" or "Çalışmıyor"
std::u16string_view LampCaption(bool running);

inline constexpr std::u16string_view kRunCaption = u"Çalıştır/Yeniden Başlat";
inline constexpr std::u16string_view kCloseCaption = u"Kapat";

// What a screen reader says for a row's control: "Halvar: Kapat".
std::u16string AccessibleNameOf(std::size_t row, std::u16string_view caption);

struct ClockTime {
    int hour, minute, second;
};

// "14:03:22"
std::u16string ClockTimeText(const ClockTime& time);

// A lamp's tooltip: "Son rapor: 14:03:22", or "Henüz rapor yok" before the first report.
std::u16string LastReportText(const std::optional<ClockTime>& lastReport);
