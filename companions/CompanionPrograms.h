#pragma once
// What the console makes of the four companion programs without a window: the executable that a browse may
// choose and the texts that name a row. The programs themselves, TulPaths.ini's rules, the command messages and
// the run states of a PRGSTAT: report are the protocol's, shared with the service.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/ClockTime.h"
#include "protocol/Companions.h"
#include "protocol/Messages.h"
#include "protocol/Numbers.h"
#include "protocol/TulPaths.h"

// ---- Browsing --------------------------------------------------------------------------------------------------

struct PathParts {
    std::u16string directory; // up to and including the last "\" or ":"; empty without one
    std::u16string name;      // the rest
};

PathParts SplitPath(std::u16string_view path);

// True when the chosen file is the row's executable by name, letter case included.
bool IsProgramsExecutable(std::size_t row, std::u16string_view chosenPath);

// ---- Rows and reports ------------------------------------------------------------------------------------------

// "Çalışıyor" or "Çalışmıyor"
std::u16string_view LampCaption(bool running);

// What a screen reader says for a row's control: "Halvar: Kapat".
std::u16string AccessibleNameOf(std::size_t row, std::u16string_view caption);

// What a row's lamp shows: nothing known before the first report, then the last report's word for the program.
enum class LampLook { NotYetReported, Running, NotRunning };

// What a screen reader says for a row's lamp, in words and never by its colour: "Halvar: çalışıyor", "Halvar:
// çalışmıyor" or "Halvar: henüz bildirilmedi", and while no service runs, "; servis çalışmıyor" after it: the lamp
// then tells the last report of a service that is gone.
std::u16string LampAccessibleName(std::size_t row, LampLook look, bool serviceGone);
