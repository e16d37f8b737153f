#pragma once
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "companions/CompanionPrograms.h"
#include "winui/Controls.h"

// The console window's controls, parents before children, in the order the designer lays them out.
std::span<const ControlRow> MainConsoleControls();

// A button of a companion program's row that sends the service a command for the row's program.
struct CompanionCommandButton {
    const wchar_t* name; // the designer name
    int id;
    CompanionCommand command;    // what a click sends
    std::u16string_view caption; // its text, which names the program only with the row's name before it
    const wchar_t* glyph;        // the bitmap resource of its picture
};

// The designer names and command ids of one companion program's row on "Otomatik Başlatma". A click on the browse
// button chooses the row's executable; one on a command button sends its command.
struct CompanionRowControls {
    const wchar_t* label;
    const wchar_t* pathEdit;
    const wchar_t* browseButton;
    const wchar_t* autoRunBox;
    const wchar_t* autoRestartBox;
    const wchar_t* lamp;
    int browseId;
    std::span<const CompanionCommandButton> commands; // left to right
};

// The sheets of PageControl1, in the order of their tabs: one for each pane, in the order of PaneName, then
// "Otomatik Başlatma".
std::span<const wchar_t* const> TabSheets();
inline constexpr std::size_t kCompanionTabIndex = kPaneCount;

// The multi-line edit that shows the pane.
const wchar_t* PaneMemoName(PaneName pane);

// The rows in the order of kCompanionPrograms.
const std::array<CompanionRowControls, kCompanionCount>& CompanionRows();
