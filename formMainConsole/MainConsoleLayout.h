#pragma once
#include <array>
#include <cstddef>
#include <span>

#include "formMainConsole/CompanionPrograms.h"
#include "winui/Controls.h"

// The console window's controls, parents before children, in the order the designer lays them out.
std::span<const ControlRow> MainConsoleControls();

// The designer names and command ids of one companion program's row on "Otomatik Başlatma".
struct CompanionRowControls {
    const wchar_t* label;
    const wchar_t* pathEdit;
    const wchar_t* browseButton;
    const wchar_t* autoRunBox;
    const wchar_t* autoRestartBox;
    const wchar_t* runButton;
    const wchar_t* closeButton;
    const wchar_t* lamp;
    int browseId, runId, closeId;
};

// The rows in the order of kCompanionPrograms.
const std::array<CompanionRowControls, kCompanionCount>& CompanionRows();
