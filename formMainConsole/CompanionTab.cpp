// "Otomatik Başlatma": the companion programs' paths and switches in TulPaths.ini, their commands to the
// service, and the lamps of what the service reports running. The window's own AyarlariOku and BitBtn2Click, the
// read and the save of the file, stand here beside the tab that they fill and save.
#include "formMainConsole/CompanionTab.h"

#include <commctrl.h>
#include <windowsx.h>

#include "base/WideText.h"
#include "formMainConsole/CompanionSettingsFile.h"
#include "watch/LocalClock.h"
#include "formMainConsole/MainConsoleLayout.h"
#include "formMainConsole/TfrmMainConsole.h"
#include "winui/Accessibility.h"
#include "winui/Dialogs.h"
#include "winui/FileDialog.h"

namespace {

constexpr COLORREF clLime = RGB(0, 255, 0);
constexpr COLORREF clRed = RGB(255, 0, 0);

} // namespace

CompanionTab::CompanionTab(const Form& form, ControlSet& controls, SendCommand send, LampHistory history)
    : form_(form), controls_(controls), send_(std::move(send)), history_(std::move(history)) {}

void CompanionTab::Build(HINSTANCE instance) {
    saveGlyph_.Reset(LoadImageStrip(instance, L"SAVEGLYPH", 16));
    SetButtonGlyph(controls_[L"BitBtn2"], saveGlyph_.Get());
    for (const CompanionCommandButton& button : CompanionRows()[0].commands)
        commandGlyphs_.emplace_back(LoadImageStrip(instance, button.glyph, 16));

    // Each lamp tells the time of the last report, so that a stale lamp can be told from a fresh one.
    lampTips_ = CreateTooltips(form_.Handle(), instance);
    // A width makes the tooltip break its text at the line ends of the history.
    if (lampTips_) SendMessageW(lampTips_, TTM_SETMAXTIPWIDTH, 0, 480);
    const std::wstring noReport = AsWide(LastReportText(lastReport_));
    for (std::size_t row = 0; row < kCompanionCount; ++row) {
        const CompanionRowControls& names = CompanionRows()[row];
        for (std::size_t column = 0; column < names.commands.size(); ++column) {
            const CompanionCommandButton& button = names.commands[column];
            const HWND control = controls_[button.name];
            SetButtonGlyph(control, commandGlyphs_[column].Get());
            // The buttons say only "Çalıştır/Yeniden Başlat" or "Kapat": their names say which program.
            SetAccessibleName(control, AsWide(AccessibleNameOf(row, button.caption)));
        }
        const HWND lamp = controls_[names.lamp];
        SetAccessibleName(lamp, AsWide(AccessibleNameOf(row, FromWide(WindowText(lamp)))));
        if (lampTips_) {
            TTTOOLINFOW tool{};
            tool.cbSize = sizeof tool;
            tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
            tool.hwnd = form_.Handle();
            tool.uId = reinterpret_cast<UINT_PTR>(lamp);
            tool.lpszText = const_cast<wchar_t*>(noReport.c_str());
            SendMessageW(lampTips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        }
    }
}

void TfrmMainConsole::AyarlariOku() {
    // Loading never creates or changes the file; a missing file or key gives the defaults. The service reads
    // the file through the same function. Until a read succeeds the tab is not the file's picture, and no save
    // goes over the file.
    companionTab_.MarkFileUnread();
    const TulPathsRead read = ReadTulPaths(TulPathsPath());
    companionTab_.Show(read.settings, !read.unreadMark.empty());
    // Said once, as the file is read; every save says it again by refusing.
    if (!read.unreadMark.empty()) ShowStandardError(Handle(), read.unreadMark);
}

void TfrmMainConsole::ReadCompanionSettingsAgain() {
    if (!companionTab_.FileRead()) AyarlariOku();
}

void CompanionTab::Show(const CompanionSettings& settings, bool behindUnreadMark) {
    for (std::size_t row = 0; row < kCompanionCount; ++row) {
        const CompanionRowControls& names = CompanionRows()[row];
        const ProgramSettings& program = settings.programs[row];
        SetWindowTextW(controls_[names.pathEdit], AsWide(program.path).c_str());
        Button_SetCheck(controls_[names.autoRunBox], program.autoRun ? BST_CHECKED : BST_UNCHECKED);
        Button_SetCheck(controls_[names.autoRestartBox], program.autoRestart ? BST_CHECKED : BST_UNCHECKED);
    }
    Button_SetCheck(controls_[L"ChkTcmbKurGetir"], settings.kurGetir ? BST_CHECKED : BST_UNCHECKED);
    Button_SetCheck(controls_[L"ChkMesajAl"], settings.mesajAl ? BST_CHECKED : BST_UNCHECKED);
    fileRead_ = true;
    readBehindUnreadMark_ = behindUnreadMark;
}

CompanionSettings CompanionTab::Shown() const {
    auto ticked = [this](const wchar_t* box) { return Button_GetCheck(controls_[box]) == BST_CHECKED; };
    CompanionSettings settings;
    for (std::size_t row = 0; row < kCompanionCount; ++row) {
        const CompanionRowControls& names = CompanionRows()[row];
        settings.programs[row] = {
            FromWide(WindowText(controls_[names.pathEdit])), ticked(names.autoRunBox), ticked(names.autoRestartBox)};
    }
    settings.kurGetir = ticked(L"ChkTcmbKurGetir");
    settings.mesajAl = ticked(L"ChkMesajAl");
    return settings;
}

void TfrmMainConsole::BitBtn2Click() {
    if (!companionTab_.FileRead()) RefuseSaveOverUnreadFile();
    const std::vector<SettingsEntry> entries = SettingsEntries(companionTab_.Shown());
    SettingsFileSave save(TulPathsPath());
    // The file had the UTF-8 mark when the tab read it and has been mended since: the tab is read again first.
    if (companionTab_.ReadBehindUnreadMark()) RefuseSaveOverUnreadFile();
    // No confirmation for a file that would hold something other than the tab shows.
    save.RefuseWhatTheFileCannotHold(entries);
    // A key that cannot be written ends the save there, the file as it was: nothing is sent, nothing confirmed.
    for (const SettingsEntry& entry : entries)
        save.Write(entry);
    save.Flush(entries);
    save.Replace();
    // The service reads the file only once every key is in it.
    SendLinkMessage(u"READSETTINGS:", PLPort);
    ShowInformation(Handle(), L"Ayarlar kaydedildi.");
}

// What the tab shows was never read from the file: it is read now, and nothing is saved either way, since the
// operator has not seen the file's own settings.
void TfrmMainConsole::RefuseSaveOverUnreadFile() {
    try {
        AyarlariOku();
    } catch (const PlatformError& failure) {
        throw PlatformError(L"Hiçbir şey kaydedilmedi. " + failure.Message());
    }
    throw PlatformError(L"Hiçbir şey kaydedilmedi: ayarlar dosyası " + TulPathsPath() +
                        L" şimdi okundu ve sekmede gösteriliyor. Ayarları gözden geçirip yeniden kaydedin.");
}

bool CompanionTab::SaveButtonTakesEnter() const {
    const HWND save = controls_[L"BitBtn2"];
    return IsWindowVisible(save) && IsWindowEnabled(save);
}

bool CompanionTab::OnClick(int id) {
    for (std::size_t row = 0; row < kCompanionCount; ++row) {
        const CompanionRowControls& names = CompanionRows()[row];
        if (id == names.browseId) {
            BrowseForProgram(row);
            return true;
        }
        for (const CompanionCommandButton& button : names.commands) {
            if (id != button.id) continue;
            // Commands are fire-and-forget: no lamp changes until the service reports.
            send_(button.command, row);
            return true;
        }
    }
    return false;
}

void CompanionTab::BrowseForProgram(std::size_t row) {
    const HWND pathEdit = controls_[CompanionRows()[row].pathEdit];
    const PathParts shown = SplitPath(FromWide(WindowText(pathEdit)));
    const std::wstring exeName = AsWide(kCompanionPrograms[row].exeName);
    const auto chosen =
        ChooseFileToOpen(form_.Handle(), {AsWide(shown.directory), AsWide(shown.name), exeName, exeName});
    // Only the row's own executable is taken, by its exact name; anything else changes nothing.
    if (!chosen || !IsProgramsExecutable(row, FromWide(*chosen))) return;
    SetWindowTextW(pathEdit, chosen->c_str());
}

void CompanionTab::ShowRunStates(const std::array<bool, kCompanionCount>& running) {
    lastReport_ = LocalClockTime();
    for (std::size_t row = 0; row < kCompanionCount; ++row) {
        const HWND lamp = controls_[CompanionRows()[row].lamp];
        if (shownRunStates_[row] != running[row]) {
            shownRunStates_[row] = running[row];
            const std::u16string_view caption = LampCaption(running[row]);
            controls_.SetBackground(lamp, running[row] ? clLime : clRed);
            SetWindowTextW(lamp, AsWide(caption).c_str());
            SetAccessibleName(lamp, AsWide(AccessibleNameOf(row, caption)));
        }
    }
    ShowLampTooltips();
}

void CompanionTab::ShowServiceGoneSince(const std::optional<ClockTime>& since) {
    serviceGoneSince_ = since;
    ShowLampTooltips();
}

void CompanionTab::ShowLampTooltips() {
    if (!lampTips_) return;
    const std::u16string report = LampTooltipText(lastReport_, serviceGoneSince_);
    for (std::size_t row = 0; row < kCompanionCount; ++row) {
        const std::u16string history = history_(row);
        const std::wstring text = AsWide(history.empty() ? report : report + u"\r\n" + history);
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = form_.Handle();
        tool.uId = reinterpret_cast<UINT_PTR>(controls_[CompanionRows()[row].lamp]);
        tool.lpszText = const_cast<wchar_t*>(text.c_str());
        SendMessageW(lampTips_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}
