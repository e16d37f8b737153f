#pragma once
// The console keeping watch: the notification icon with its three looks and its tooltip, a balloon and a flashing
// taskbar button for a program that stops unasked or a service that goes or comes back, each program's recent
// history for its lamp, and the window leaving the taskbar when minimised (MinimizeToTray). What to tell is the
// ProgramWatch's; this part shows it.
#include <array>
#include <optional>
#include <string>

#include <windows.h>

#include "watch/ProgramWatch.h"
#include "watch/WindowSettings.h"
#include "winui/Form.h"
#include "winui/NotifyIcon.h"

class ConsoleWatch final : private ProgramWatch::Window {
public:
    // observed: what the console observed, which the rules and the icon read. The icon menu's "Tanılama bilgisini
    // kopyala" goes to the form as its command kIdIconCopyDiagnostics (watch/WatchIds.h).
    ConsoleWatch(const Form& form, const ObservedState& observed);
    ConsoleWatch(const ConsoleWatch&) = delete;
    ConsoleWatch& operator=(const ConsoleWatch&) = delete;

    // Reads [Window] of the settings file, as Windows reads the file, and shows the icon. A byte-order mark that
    // hides part of the file from Windows is said in a box naming the file, the mark, what is not read and how to
    // mend it; an invalid value is said in a box naming the file, the key and the value, and its default holds. Throws
    // PlatformError for a file that cannot be read.
    void Start(HINSTANCE instance, const std::wstring& settingsFile);

    // The rules are told what was recorded (see ProgramWatch); what they change is shown by ShowIcon and the
    // lamps' tooltips.
    void OnReport(const std::optional<ObservedState::Report>& before);
    void OnCommand(CompanionCommand command, std::size_t row);
    void OnServiceLook();
    // The watch timer: the rules' waits. False for any other timer.
    bool OnWatchTimer(UINT_PTR id);
    // The icon's own timer, which shows a change held back by kIconGap. False for any other timer.
    bool OnIconTimer(UINT_PTR id);
    // The icon's picture and tooltip as the watch tells them now; a change within kIconGap of the last one waits
    // for the icon timer.
    void ShowIcon();
    // The icon's callback and "TaskbarCreated"; none for any other message.
    std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The window's size changed: minimised, it leaves the taskbar with MinimizeToTray.
    void OnSize();
    // The window is going away: the icon goes with it, and the timer.
    void Stop() noexcept;

    // The row's history (see ProgramWatch::History).
    std::u16string History(std::size_t row) const { return watch_.History(row); }
    // The row's lamp's whole tooltip (see ProgramWatch::LampTooltip).
    std::u16string LampTooltip(std::size_t row) const { return watch_.LampTooltip(row); }

private:
    void StartWatchTimer(std::chrono::milliseconds wait) override;
    void StopWatchTimer() override;
    void ShowBalloon(const ProgramWatch::Balloon& balloon) override;
    // As a second start does: restored if minimised, and in front.
    void BringUp();

    HWND Window() const { return form_.Handle(); }

    const Form& form_;
    std::array<UniqueIcon, 3> looks_; // by ProgramWatch::Look, at the notification area's size
    WindowSettings settings_;
    std::optional<NotifyIcon> icon_; // from the start until the window goes
    ProgramWatch watch_;
    static constexpr std::chrono::milliseconds kIconGap{250};
    std::optional<std::chrono::steady_clock::time_point> lastIconChange_; // none before the icon was first shown
    bool iconTimerSet_ = false;
};
