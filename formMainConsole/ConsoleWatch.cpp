#include "formMainConsole/ConsoleWatch.h"

#include "base/WideText.h"
#include "formMainConsole/MainConsoleIds.h"
#include "protocol/ProfileFile.h"
#include "winui/Dialogs.h"

namespace {

ProgramWatch::Moment Now() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return {ProgramWatch::Clock::now(), ClockTime{now.wHour, now.wMinute, now.wSecond}};
}

HICON LoadLook(HINSTANCE instance, const wchar_t* name) {
    return static_cast<HICON>(LoadImageW(
        instance, name, IMAGE_ICON, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED));
}

} // namespace

ConsoleWatch::ConsoleWatch(HWND window, HINSTANCE instance, std::function<void()> historyChanged)
    : window_(window), looks_{LoadLook(instance, L"TRAYWELL"),
                              LoadLook(instance, L"TRAYSTOPPED"),
                              LoadLook(instance, L"TRAYNOSERVICE")},
      historyChanged_(std::move(historyChanged)), icon_(window, kNotifyIconId, WM_APP_NOTIFY_ICON),
      watch_(&Now, *this) {}

void ConsoleWatch::Start(const std::wstring& settingsFile) {
    const WindowSettingsRead read =
        LoadWindowSettings([&settingsFile](std::u16string_view section, std::u16string_view key) {
            return ReadProfileKey(settingsFile, section, key);
        });
    settings_ = read.settings;
    started_ = true;
    ShowIcon();
    if (!read.invalid.empty())
        ShowStandardError(window_, AsWide(InvalidSettingsText(FromWide(settingsFile), read.invalid)));
}

void ConsoleWatch::OnReport(const std::array<bool, kCompanionCount>& running) {
    watch_.OnReport(running);
    ShowIcon();
    historyChanged_();
}

void ConsoleWatch::OnCommand(CompanionCommand command, std::size_t row) {
    watch_.OnCommand(command, row);
    historyChanged_();
}

void ConsoleWatch::OnServiceLook(bool held) {
    watch_.OnServiceLook(held);
    ShowIcon();
}

bool ConsoleWatch::OnTimer(UINT_PTR id) {
    if (id != kProgramWatchTimer) return false;
    // A one-shot: the watch sets it again for what is still pending.
    KillTimer(window_, kProgramWatchTimer);
    watch_.OnTimer();
    ShowIcon();
    historyChanged_();
    return true;
}

std::optional<LRESULT> ConsoleWatch::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (icon_.OnTaskbarCreated(message)) return 0;
    if (message != WM_APP_NOTIFY_ICON) return std::nullopt;
    POINT at{};
    switch (NotifyIcon::Parse(wParam, lParam, at)) {
    case NotifyIcon::Event::Select: BringUp(); break;
    case NotifyIcon::Event::ContextMenu: {
        const int chosen = TrackIconMenu(window_, at, {{kIdIconShow, L"&Göster"}, {kIdIconClose, L"&Kapat"}});
        if (chosen == kIdIconShow) BringUp();
        // The ordinary close: "OUT:" is sent.
        if (chosen == kIdIconClose) PostMessageW(window_, WM_CLOSE, 0, 0);
        break;
    }
    case NotifyIcon::Event::Other: break;
    }
    return 0;
}

void ConsoleWatch::OnSize(WPARAM kind) {
    if (kind == SIZE_MINIMIZED && settings_.minimizeToTray) ShowWindow(window_, SW_HIDE);
}

void ConsoleWatch::Stop() noexcept {
    KillTimer(window_, kProgramWatchTimer);
    icon_.Remove();
    started_ = false;
}

void ConsoleWatch::StartWatchTimer(std::chrono::milliseconds wait) {
    SetTimer(window_, kProgramWatchTimer, static_cast<UINT>(wait.count()), nullptr);
}

void ConsoleWatch::StopWatchTimer() { KillTimer(window_, kProgramWatchTimer); }

void ConsoleWatch::ShowBalloon(const ProgramWatch::Balloon& balloon) {
    if (!settings_.notify || !started_) return;
    ShowIcon();
    icon_.ShowBalloon(AsWide(balloon.title), AsWide(balloon.text));
    if (GetForegroundWindow() == window_) return;
    // Until the window comes to the front.
    FLASHWINFO flash{static_cast<UINT>(sizeof(FLASHWINFO)), window_, FLASHW_ALL | FLASHW_TIMERNOFG, 0, 0};
    FlashWindowEx(&flash);
}

void ConsoleWatch::ShowIcon() {
    if (!started_) return;
    icon_.Show(looks_.at(static_cast<std::size_t>(watch_.IconLook())), AsWide(watch_.IconTip()));
}

void ConsoleWatch::BringUp() {
    if (IsIconic(window_) || !IsWindowVisible(window_)) ShowWindow(window_, SW_RESTORE);
    SetForegroundWindow(window_);
}
