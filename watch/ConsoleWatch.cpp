#include "watch/ConsoleWatch.h"

#include <algorithm>

#include "base/WideText.h"
#include "watch/LocalClock.h"
#include "watch/WatchIds.h"
#include "protocol/ProfileFile.h"
#include "winui/Dialogs.h"

namespace {

ProgramWatch::Moment Now() { return ReadClocks().moment; }

// What the operator is told of the console's settings file behind a byte-order mark that Windows's profile functions
// do not take for one; empty for any other file.
std::wstring UnreadMarkText(const std::wstring& file, const ProfileFileStart& start) {
    std::wstring mark, unread;
    switch (start.mark) {
    case ProfileMark::Utf16BigEndian:
        mark = L"UTF-16 big-endian bayt sırası işaretiyle (FE FF)";
        unread = L" ve dosyada hiçbir anahtar bulamaz: konsol dosyadaki ayarların hiçbirini okumuyor, hepsinin "
                 L"varsayılanı geçerli.";
        break;
    case ProfileMark::Utf8:
        mark = L"UTF-8 bayt sırası işaretiyle (EF BB BF)";
        unread = start.unreadSection ? L", dosyadaki Türkçe harfleri de yanlış okur: konsol ilk satırdaki [" +
                                           AsWide(BytesToText(*start.unreadSection, CP_UTF8)) +
                                           L"] bölümünü okumuyor, o bölümdeki ayarların varsayılanı geçerli."
                                     : std::wstring(L" ve dosyadaki Türkçe harfleri yanlış okur.");
        break;
    case ProfileMark::None:
    case ProfileMark::Utf16LittleEndian: return {};
    }
    return L"Ayarlar dosyası " + file + L" " + mark +
           L" başlıyor. Windows'un ayar dosyası işlevleri bu işareti tanımaz" + unread +
           L" Dosyayı bir metin düzenleyicide ANSI ya da UTF-16 LE (Unicode) olarak yeniden kaydedin, sonra konsolu "
           L"yeniden başlatın.";
}

} // namespace

ConsoleWatch::ConsoleWatch(const Form& form, const ObservedState& observed)
    : form_(form), watch_(&Now, observed, *this) {}

void ConsoleWatch::Start(HINSTANCE instance, const std::wstring& settingsFile) {
    // Read as Windows reads the file, whatever the platform: what its mark hides is said once, first.
    const std::wstring unreadMark = UnreadMarkText(settingsFile, ReadProfileFileStartOf(settingsFile));
    const WindowSettingsRead read = LoadWindowSettings(ProfileKeysAsWindowsReads(settingsFile));
    settings_ = read.settings;
    looks_ = {LoadNotifyIconPicture(instance, L"TRAYWELL"),
              LoadNotifyIconPicture(instance, L"TRAYSTOPPED"),
              LoadNotifyIconPicture(instance, L"TRAYNOSERVICE")};
    icon_.emplace(Window(), kNotifyIconId, WM_APP_NOTIFY_ICON);
    ShowIcon();
    if (!unreadMark.empty()) ShowStandardError(Window(), unreadMark);
    if (!read.invalid.empty())
        ShowStandardError(Window(), AsWide(InvalidSettingsText(FromWide(settingsFile), read.invalid)));
}

void ConsoleWatch::OnReport(const std::optional<ObservedState::Report>& before) { watch_.OnReport(before); }

void ConsoleWatch::OnCommand(CompanionCommand command, std::size_t row) { watch_.OnCommand(command, row); }

void ConsoleWatch::OnServiceLook() { watch_.OnServiceLook(); }

bool ConsoleWatch::OnWatchTimer(UINT_PTR id) {
    if (id != kProgramWatchTimer) return false;
    // A one-shot: the watch sets it again for what is still pending.
    KillTimer(Window(), kProgramWatchTimer);
    watch_.OnTimer();
    return true;
}

bool ConsoleWatch::OnIconTimer(UINT_PTR id) {
    if (id != kNotifyIconTimer) return false;
    KillTimer(Window(), kNotifyIconTimer);
    iconTimerSet_ = false;
    ShowIcon();
    return true;
}

std::optional<LRESULT> ConsoleWatch::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!icon_) return std::nullopt;
    if (icon_->OnTaskbarCreated(message)) return 0;
    if (message != WM_APP_NOTIFY_ICON) return std::nullopt;
    POINT at{};
    switch (NotifyIcon::Parse(wParam, lParam, at)) {
    // A click on a balloon (a toast on Windows 10 and 11) is the operator coming to see what it told.
    case NotifyIcon::Event::Select:
    case NotifyIcon::Event::BalloonClick: BringUp(); break;
    case NotifyIcon::Event::ContextMenu: {
        const IconMenuResult menu = TrackIconMenu(Window(),
                                                  at,
                                                  {{kIdIconShow, L"&Göster"},
                                                   {kIdIconCopyDiagnostics, L"&Tanılama bilgisini kopyala"},
                                                   {kIdIconClose, L"&Kapat"}});
        const int chosen = menu.chosen;
        if (menu.leftByEsc) icon_->GiveFocusBack();
        if (chosen == kIdIconShow) BringUp();
        // The window's to do, at once, as a menu's command comes to its owner.
        if (chosen == kIdIconCopyDiagnostics)
            SendMessageW(Window(), WM_COMMAND, MAKEWPARAM(kIdIconCopyDiagnostics, 0), 0);
        // The ordinary close: "OUT:" is sent.
        if (chosen == kIdIconClose) PostMessageW(Window(), WM_CLOSE, 0, 0);
        break;
    }
    case NotifyIcon::Event::Other: break;
    }
    return 0;
}

void ConsoleWatch::OnSize() {
    if (settings_.minimizeToTray && IsIconic(Window()) && IsWindowVisible(Window())) ShowWindow(Window(), SW_HIDE);
}

void ConsoleWatch::Stop() noexcept {
    KillTimer(Window(), kProgramWatchTimer);
    KillTimer(Window(), kNotifyIconTimer);
    icon_.reset();
}

void ConsoleWatch::StartWatchTimer(std::chrono::milliseconds wait) {
    SetTimer(Window(), kProgramWatchTimer, static_cast<UINT>(wait.count()), nullptr);
}

void ConsoleWatch::StopWatchTimer() { KillTimer(Window(), kProgramWatchTimer); }

void ConsoleWatch::ShowBalloon(const ProgramWatch::Balloon& balloon) {
    if (!settings_.notify || !icon_) return;
    ShowIcon();
    icon_->ShowBalloon(
        AsWide(balloon.title), AsWide(balloon.text), balloon.kind == ProgramWatch::Balloon::Kind::Warning);
    if (GetForegroundWindow() == Window()) return;
    // Until the window comes to the front.
    FLASHWINFO flash{static_cast<UINT>(sizeof(FLASHWINFO)), Window(), FLASHW_ALL | FLASHW_TIMERNOFG, 0, 0};
    FlashWindowEx(&flash);
}

void ConsoleWatch::ShowIcon() {
    if (!icon_ || iconTimerSet_) return;
    const HICON picture = looks_.at(static_cast<std::size_t>(watch_.IconLook())).Get();
    const std::wstring tip = AsWide(watch_.IconTip());
    if (icon_->Shows(picture, tip)) return;
    const auto now = std::chrono::steady_clock::now();
    if (lastIconChange_ && now - *lastIconChange_ < kIconGap) {
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*lastIconChange_ + kIconGap - now);
        SetTimer(Window(), kNotifyIconTimer, static_cast<UINT>(std::max<long long>(wait.count(), 1)), nullptr);
        iconTimerSet_ = true;
        return;
    }
    icon_->Show(picture, tip);
    lastIconChange_ = now;
}

void ConsoleWatch::BringUp() { BringWindowUp(Window()); }
