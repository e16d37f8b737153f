#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "companions/CompanionPrograms.h"
#include "winui/Controls.h"

// The controls of one companion program's row on "Otomatik Başlatma", in the order the row makes them, which is
// their tab order: the command buttons stand one in each command column, left to right.
enum class CompanionPart : std::uint8_t {
    Label,
    PathEdit,
    BrowseButton,
    AutoRunBox,
    AutoRestartBox,
    FirstCommand,
    Lamp = FirstCommand + kCompanionCommandCount,
};
inline constexpr std::size_t kCompanionPartCount = static_cast<std::size_t>(CompanionPart::Lamp) + 1;

// The console window's controls, each named by its designer name, in the order of MainConsoleControls(): a name is
// the place of its row, parents before children. The companion programs' rows stand after Panel7, one row after
// another, each in the order of CompanionPart; CompanionControl names their controls.
enum class MainControl : std::uint16_t {
    CoolBar1,
    ToolBar1,
    Panel5,
    Panel4,
    PageControl1,
    Image1,
    Label12,
    Label17,
    TabSheet1,
    TabSheet2,
    TabSheet3,
    TabSheet4,
    Panel6,
    Panel3,
    Label1,
    Edit1,
    Panel2,
    Label13,
    Label14,
    Memo1,
    Panel8,
    Panel9,
    Memo3,
    Panel10,
    Panel11,
    MemoLog,
    Panel7,
    FirstCompanionRow,
    ChkTcmbKurGetir = FirstCompanionRow + kCompanionCount * kCompanionPartCount,
    ChkMesajAl,
    BitBtn2,
    Label10,
    txtVersion,
    Label18,
    LabelPort,
    BitBtn1,
};
inline constexpr std::size_t kMainControlCount = static_cast<std::size_t>(MainControl::BitBtn1) + 1;

template <>
inline constexpr bool kNamesControlRows<MainControl> = true;

// A control of a companion program's row.
constexpr MainControl CompanionControl(std::size_t row, CompanionPart part) {
    return static_cast<MainControl>(static_cast<std::size_t>(MainControl::FirstCompanionRow) +
                                    row * kCompanionPartCount + static_cast<std::size_t>(part));
}
// The command button of a row in that command column.
constexpr CompanionPart CommandPart(std::size_t column) {
    return static_cast<CompanionPart>(static_cast<std::size_t>(CompanionPart::FirstCommand) + column);
}

// The command column of a row's command button.
constexpr std::size_t CommandColumnOf(CompanionPart commandPart) {
    return static_cast<std::size_t>(commandPart) - static_cast<std::size_t>(CompanionPart::FirstCommand);
}

// The console window's controls, parents before children, in the order the designer lays them out.
std::span<const ControlRow> MainConsoleControls();

// The buttons right of each row's boxes, one column each: what a click sends for the row's program, the bitmap
// resource of the button's picture, and where the button stands. A button's caption is its command's, which names
// the program only with the row's name before it.
struct CommandColumn {
    CompanionCommand command;
    const wchar_t* glyph;
    int x, width;
};
inline constexpr std::array<CommandColumn, kCompanionCommandCount> kCommandColumns{{
    {CompanionCommand::Run, L"RUNGLYPH", 119, 145},
    {CompanionCommand::Close, L"STOPGLYPH", 268, 63},
}};
// A command added without its column would leave a column of zeros, a second one for the first command.
static_assert(
    [] {
        for (std::size_t column = 0; column < kCommandColumns.size(); ++column)
            if (kCommandColumns[column].command != static_cast<CompanionCommand>(column) ||
                kCommandColumns[column].glyph == nullptr)
                return false;
        return true;
    }(),
    "a command column for each companion command, in the order of CompanionCommand");

// A button of a companion program's row: the browse button, or one of a command column.
struct CompanionButton {
    std::size_t row;
    CompanionPart part;
};
// The companion row's button with that control id; nothing for any other id.
std::optional<CompanionButton> CompanionButtonOf(int id);

// A pane of the console: the sheet of its tab and the multi-line edit that shows it. Its tag is the protocol's
// (PaneTagOf), which the service's pushes and the console's dispatch follow.
struct PaneControls {
    PaneName pane;
    MainControl sheet;
    MainControl memo;
};
// One row for each pane, in the order of PaneName.
inline constexpr std::array<PaneControls, kPaneCount> kPaneControls{{
    {PaneName::MainMemo, MainControl::TabSheet1, MainControl::Memo1},
    {PaneName::PortMemo, MainControl::TabSheet2, MainControl::Memo3},
    {PaneName::LogMemo, MainControl::TabSheet3, MainControl::MemoLog},
}};
// A pane added to PaneName without its row here leaves a row of zeros, the first control's, at its place.
static_assert(
    [] {
        for (std::size_t index = 0; index < kPaneCount; ++index)
            if (static_cast<std::size_t>(kPaneControls[index].pane) != index ||
                kPaneControls[index].memo == MainControl::CoolBar1 ||
                kPaneControls[index].sheet == MainControl::CoolBar1)
                return false;
        return true;
    }(),
    "a sheet and a memo for each pane, in the order of PaneName");

constexpr MainControl PaneMemo(PaneName pane) { return kPaneControls.at(static_cast<std::size_t>(pane)).memo; }

// The sheets of PageControl1, in the order of their tabs: one for each pane, in the order of PaneName, then
// "Otomatik Başlatma".
inline constexpr std::size_t kCompanionTabIndex = kPaneCount;
inline constexpr std::array<MainControl, kPaneCount + 1> kTabSheets = [] {
    std::array<MainControl, kPaneCount + 1> sheets{};
    for (std::size_t index = 0; index < kPaneCount; ++index)
        sheets[index] = kPaneControls[index].sheet;
    sheets[kCompanionTabIndex] = MainControl::TabSheet4;
    return sheets;
}();

// A lamp's background for what it shows: silver before the first report, then lime for a program running and red
// for one that is not.
COLORREF LampColor(LampLook look);
