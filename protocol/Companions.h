#pragma once
// The four companion programs that the service starts and watches and the console shows, as both ends name
// them: the TulPaths.ini section, the command word, the executable and its default place.
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

inline constexpr std::size_t kCompanionCount = 4;

struct CompanionProgram {
    std::u16string_view name;        // the row's caption, the service's log, and the TulPaths.ini section
    std::u16string_view word;        // the command word of CALISTIR: and KAPAT:
    std::u16string_view exeName;     // "Halvar.exe"
    std::u16string_view defaultPath; // appended to the Program Files directory
};

inline constexpr std::array<CompanionProgram, kCompanionCount> kCompanionPrograms{{
    {u"Halvar", u"HALVAR", u"Halvar.exe", u"\\Varnoska\\Halvar\\Halvar.exe"},
    {u"Pennick", u"PENNICK", u"Pennick.exe", u"\\Varnoska\\Pennick\\Pennick.exe"},
    {u"Sorvent", u"SORVENT", u"Sorvent.exe", u"\\Varnoska\\Sorvent\\Sorvent.exe"},
    {u"Tamrisk", u"TAMRISK", u"Tamrisk.exe", u"\\Varnoska\\Tamrisk\\Tamrisk.exe"},
}};

// The row of a command word; the words are matched exactly, letter case included, as the console sends them.
std::optional<std::size_t> CompanionByWord(std::u16string_view word);
