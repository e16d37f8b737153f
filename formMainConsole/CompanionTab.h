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
#include "formMainConsole/CompanionPrograms.h"
#include "winui/Controls.h"
#include "winui/Form.h"

class CompanionTab {
public:
    // Sends a row's command to the service's command port.
    using SendCommand = std::function<void(CompanionCommand command, std::size_t row)>;
    // A row's recent history, told by its lamp's tooltip below the time of the last report; empty: none.
    using LampHistory = std::function<std::u16string(std::size_t row)>;

    CompanionTab(const Form& form, ControlSet& controls, SendCommand send, LampHistory history);
    CompanionTab(const CompanionTab&) = delete;
    CompanionTab& operator=(const CompanionTab&) = delete;

    // The buttons' pictures and accessible names and the lamps' tooltips: work that the first screen does not need.
    void Build(HINSTANCE instance);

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

    void ShowRunStates(const std::array<bool, kCompanionCount>& running);
    // Since when no service runs (none: it runs), as the lamps' tooltips tell.
    void ShowServiceGoneSince(const std::optional<ClockTime>& since);

    // The save button is shown and enabled, so that Enter presses it.
    bool SaveButtonTakesEnter() const;

    // The lamps keep the look of the last report; their tooltips tell its time, since when no service runs, and
    // each row's history.
    void ShowLampTooltips();

private:
    void BrowseForProgram(std::size_t row);

    const Form& form_;
    ControlSet& controls_;
    SendCommand send_;
    LampHistory history_;
    UniqueImageList saveGlyph_;
    std::vector<UniqueImageList> commandGlyphs_; // one for each command column
    HWND lampTips_ = nullptr;                    // owned by the window, destroyed with it
    std::optional<ClockTime> lastReport_;
    std::optional<ClockTime> serviceGoneSince_;
    std::array<std::optional<bool>, kCompanionCount> shownRunStates_; // none: silver, not yet reported
    bool fileRead_ = false;
    bool readBehindUnreadMark_ = false;
};
