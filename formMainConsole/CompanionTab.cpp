// "Otomatik Başlatma": the companion programs' paths and switches in TulPaths.ini, their commands to the
// service, and the lamps of what the service reports running.
#include "formMainConsole/TfrmMainConsole.h"

#include <windowsx.h>

#include "base/WideText.h"
#include "formMainConsole/CompanionSettingsFile.h"
#include "formMainConsole/LocalClock.h"
#include "formMainConsole/MainConsoleLayout.h"
#include "winui/Dialogs.h"
#include "winui/FileDialog.h"

namespace {

constexpr COLORREF clLime = RGB(0, 255, 0);
constexpr COLORREF clRed = RGB(255, 0, 0);

} // namespace

void TfrmMainConsole::BuildCompanionTab(HINSTANCE instance) {
    saveGlyph_.Reset(LoadImageStrip(instance, L"SAVEGLYPH", 16));
    runGlyph_.Reset(LoadImageStrip(instance, L"RUNGLYPH", 16));
    stopGlyph_.Reset(LoadImageStrip(instance, L"STOPGLYPH", 16));
    SetButtonGlyph(controls_[L"BitBtn2"], saveGlyph_.Get());

    // Each lamp tells the time of the last report, so that a stale lamp can be told from a fresh one.
    lampTips_ = CreateWindowExW(WS_EX_TOPMOST,
                                TOOLTIPS_CLASSW,
                                nullptr,
                                WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                CW_USEDEFAULT,
                                CW_USEDEFAULT,
                                CW_USEDEFAULT,
                                CW_USEDEFAULT,
                                Handle(),
                                nullptr,
                                instance,
                                nullptr);
    const std::wstring noReport = AsWide(LastReportText(lastReport_));
    for (std::size_t row = 0; row < kCompanionCount; ++row) {
        const CompanionRowControls& names = CompanionRows()[row];
        const HWND run = controls_[names.runButton];
        const HWND close = controls_[names.closeButton];
        const HWND lamp = controls_[names.lamp];
        SetButtonGlyph(run, runGlyph_.Get());
        SetButtonGlyph(close, stopGlyph_.Get());
        // Eight buttons say only "Çalıştır/Yeniden Başlat" or "Kapat": their names say which program.
        SetAccessibleName(run, AsWide(AccessibleNameOf(row, kRunCaption)));
        SetAccessibleName(close, AsWide(AccessibleNameOf(row, kCloseCaption)));
        SetAccessibleName(lamp, AsWide(AccessibleNameOf(row, FromWide(WindowText(lamp)))));
        if (lampTips_) {
            TTTOOLINFOW tool{};
            tool.cbSize = sizeof tool;
            tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
            tool.hwnd = Handle();
            tool.uId = reinterpret_cast<UINT_PTR>(lamp);
            tool.lpszText = const_cast<wchar_t*>(noReport.c_str());
            SendMessageW(lampTips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        }
    }
}

void TfrmMainConsole::AyarlariOku() {
    // Loading never creates or changes the file; a missing file or key gives the defaults. The service reads
    // the file through the same function.
    ShowCompanionSettings(ReadCompanionSettings(TulPathsPath()));
}

void TfrmMainConsole::ShowCompanionSettings(const CompanionSettings& settings) {
    for (std::size_t row = 0; row < kCompanionCount; ++row) {
        const CompanionRowControls& names = CompanionRows()[row];
        const ProgramSettings& program = settings.programs[row];
        SetWindowTextW(controls_[names.pathEdit], AsWide(program.path).c_str());
        Button_SetCheck(controls_[names.autoRunBox], program.autoRun ? BST_CHECKED : BST_UNCHECKED);
        Button_SetCheck(controls_[names.autoRestartBox], program.autoRestart ? BST_CHECKED : BST_UNCHECKED);
    }
    Button_SetCheck(controls_[L"ChkTcmbKurGetir"], settings.kurGetir ? BST_CHECKED : BST_UNCHECKED);
    Button_SetCheck(controls_[L"ChkMesajAl"], settings.mesajAl ? BST_CHECKED : BST_UNCHECKED);
}

CompanionSettings TfrmMainConsole::CompanionSettingsShown() const {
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
    const std::vector<SettingsEntry> entries = SettingsEntries(CompanionSettingsShown());
    SettingsFileSave save(TulPathsPath());
    // No confirmation for a file that would hold something other than the tab shows.
    save.RefuseWhatTheFileCannotHold(entries);
    // A key that cannot be written ends the save there, the file as it was: nothing is sent, nothing confirmed.
    for (const SettingsEntry& entry : entries) save.Write(entry);
    save.Flush(entries);
    save.Replace();
    // The service reads the file only once every key is in it.
    SendLinkMessage(u"READSETTINGS:", PLPort);
    ShowInformation(Handle(), L"Ayarlar kaydedildi.");
}

void TfrmMainConsole::BrowseForProgram(std::size_t row) {
    const HWND pathEdit = controls_[CompanionRows()[row].pathEdit];
    const PathParts shown = SplitPath(FromWide(WindowText(pathEdit)));
    const std::wstring exeName = AsWide(kCompanionPrograms[row].exeName);
    const auto chosen = ChooseFileToOpen(Handle(), {AsWide(shown.directory), AsWide(shown.name), exeName, exeName});
    // Only the row's own executable is taken, by its exact name; anything else changes nothing.
    if (!chosen || !IsProgramsExecutable(row, FromWide(*chosen))) return;
    SetWindowTextW(pathEdit, chosen->c_str());
}

void TfrmMainConsole::Button1Click() { BrowseForProgram(0); }
void TfrmMainConsole::Button2Click() { BrowseForProgram(1); }
void TfrmMainConsole::Button3Click() { BrowseForProgram(2); }
void TfrmMainConsole::Button4Click() { BrowseForProgram(3); }

// Commands are fire-and-forget: no lamp changes until the service reports.
void TfrmMainConsole::SendCompanionCommand(CompanionCommand command, std::size_t row) {
    SendLinkMessage(CommandMessage(command, row), PLPort);
}

void TfrmMainConsole::BitBtnHalvarRunClick() { SendCompanionCommand(CompanionCommand::Run, 0); }
void TfrmMainConsole::BitBtnPennickRunClick() { SendCompanionCommand(CompanionCommand::Run, 1); }
void TfrmMainConsole::BitBtnSorventRunClick() { SendCompanionCommand(CompanionCommand::Run, 2); }
void TfrmMainConsole::BitBtnTamriskRunClick() { SendCompanionCommand(CompanionCommand::Run, 3); }
void TfrmMainConsole::BitBtn3Click() { SendCompanionCommand(CompanionCommand::Close, 0); }
void TfrmMainConsole::BitBtn4Click() { SendCompanionCommand(CompanionCommand::Close, 1); }
void TfrmMainConsole::BitBtn6Click() { SendCompanionCommand(CompanionCommand::Close, 2); }
void TfrmMainConsole::BitBtn5Click() { SendCompanionCommand(CompanionCommand::Close, 3); }

void TfrmMainConsole::ShowRunStates(const std::array<bool, kCompanionCount>& running) {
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

// The lamps keep the look of the last report; their tooltips tell its time, and since when no service runs.
void TfrmMainConsole::ShowLampTooltips() {
    if (!lampTips_) return;
    const std::wstring text = AsWide(LampTooltipText(lastReport_, serviceWatch_.GoneSince()));
    for (std::size_t row = 0; row < kCompanionCount; ++row) {
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = Handle();
        tool.uId = reinterpret_cast<UINT_PTR>(controls_[CompanionRows()[row].lamp]);
        tool.lpszText = const_cast<wchar_t*>(text.c_str());
        SendMessageW(lampTips_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}
