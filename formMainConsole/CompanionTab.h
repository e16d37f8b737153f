#pragma once
// "Otomatik Başlatma": the companion programs' paths and switches as the tab shows them, the browse for a program,
// the commands to the service, and the lamps of what the service reports running, with their tooltips.
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include <windows.h>

#include "base/Handles.h"
#include "companions/CompanionPrograms.h"
#include "watch/ConsoleWatch.h"
#include "watch/ObservedState.h"
#include "winui/Accessibility.h"
#include "winui/Controls.h"
#include "winui/Form.h"

class CompanionTab {
public:
    // Sends a row's command to the service's command port.
    using SendCommand = std::function<void(CompanionCommand command, std::size_t row)>;

    // observed: the last report and the service's presence, which the lamps show; watch: each lamp's tooltip.
    CompanionTab(const Form& form, ControlSet& controls, const ObservedState& observed, const ConsoleWatch& watch,
                 SendCommand send);
    CompanionTab(const CompanionTab&) = delete;
    CompanionTab& operator=(const CompanionTab&) = delete;

    // The buttons' pictures and accessible names and the lamps' tooltips: work that the first screen does not need.
    void Build(HINSTANCE instance);
    // The save and command buttons' glyphs drawn for a window of this DPI, and the width at which the lamps'
    // tooltips break their lines: at Build, and again when the DPI changes.
    void ShowForDpi(HINSTANCE instance, UINT dpi);

    // The settings as read from TulPaths.ini: from now on the tab is the file's picture, only as this platform
    // reads it when the file begins with a byte-order mark that Windows's profile functions do not read.
    void Show(const CompanionSettings& settings, bool behindUnreadMark);
    CompanionSettings Shown() const;
    // A read of the file is under way or failed: until the next Show the tab is no picture of the file.
    void MarkFileUnread() { fileRead_ = false; }
    bool FileRead() const { return fileRead_; }
    bool ReadBehindUnreadMark() const { return readBehindUnreadMark_; }

    // A click on a row's browse or command button; false for any other control.
    bool OnClick(int id);

    // The lamps as the last report shows them; before: the report it replaced, whose lamps are not set again.
    void ShowLamps(const std::optional<ObservedState::Report>& before);

    // The save button is shown and enabled, so that Enter presses it.
    bool SaveButtonTakesEnter() const;

    // The lamps' tooltips as the watch tells them now.
    void ShowLampTooltips();

    // The service has gone or is back: the lamps' names say so, each a live region that a screen reader announces.
    void ShowServicePresence();

private:
    void BrowseForProgram(std::size_t row);
    // The lamp's accessible name for the last report and the service's presence.
    std::u16string LampName(std::size_t row) const;
    // Gives the lamp its name for what it shows now and, when that name is new, tells a screen reader once.
    void TellLamp(std::size_t row, NameTold told);

    const Form& form_;
    ControlSet& controls_;
    const ObservedState& observed_;
    const ConsoleWatch& watch_;
    SendCommand send_;
    UniqueImageList saveGlyph_;
    std::vector<UniqueImageList> commandGlyphs_;            // one for each command column
    HWND lampTips_ = nullptr;                               // owned by the window, destroyed with it
    std::array<std::u16string, kCompanionCount> lampNames_; // the names the lamps were given last
    bool fileRead_ = false;
    bool readBehindUnreadMark_ = false;
};
