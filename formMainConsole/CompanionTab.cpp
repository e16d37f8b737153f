// "Otomatik Başlatma": the companion programs' paths and switches as the tab shows them, their commands to the
// service, and the lamps of what the service reports running.
#include "formMainConsole/CompanionTab.h"

#include <commctrl.h>
#include <windowsx.h>

#include "base/WideText.h"
#include "formMainConsole/MainConsoleLayout.h"
#include "winui/Art.h"
#include "winui/FileDialog.h"

CompanionTab::CompanionTab(const Form& form, ControlSet& controls, const ObservedState& observed,
                           const ConsoleWatch& watch, SendCommand send)
    : form_(form), controls_(controls), observed_(observed), watch_(watch), send_(std::move(send)) {}

void CompanionTab::Build(HINSTANCE instance) {
    // Each lamp tells the time of the last report, so that a stale lamp can be told from a fresh one.
    lampTips_ = CreateTooltips(form_.Handle(), instance);
    ShowForDpi(instance, WindowDpi(form_.Handle()));
    for (std::size_t row = 0; row < kCompanionCount; ++row) {
        // Every control of the row that an operator reaches names its program; the browse button says what it is
        // for, which its ". . ." does not.
        SetAccessibleName(controls_[CompanionControl(row, CompanionPart::PathEdit)],
                          AsWide(AccessibleNameOf(row, u"Dosya yolu")));
        SetAccessibleName(controls_[CompanionControl(row, CompanionPart::BrowseButton)],
                          AsWide(AccessibleNameOf(row, u"Dosya seç")));
        for (const CompanionPart box : {CompanionPart::AutoRunBox, CompanionPart::AutoRestartBox}) {
            const HWND control = controls_[CompanionControl(row, box)];
            SetAccessibleName(control, AsWide(AccessibleNameOf(row, FromWide(WindowText(control)))));
        }
        for (std::size_t column = 0; column < kCommandColumns.size(); ++column) {
            const HWND control = controls_[CompanionControl(row, CommandPart(column))];
            // The buttons say only "Çalıştır/Yeniden Başlat" or "Kapat": their names say which program.
            SetAccessibleName(control,
                              AsWide(AccessibleNameOf(row, CommandRowOf(kCommandColumns[column].command).caption)));
        }
        // A lamp is a live region: a screen reader hears it change, whichever tab is shown.
        const HWND lamp = controls_[CompanionControl(row, CompanionPart::Lamp)];
        lampNames_[row] = LampName(row);
        SetAccessibleName(lamp, AsWide(lampNames_[row]));
        MarkLiveRegion(lamp);
        if (lampTips_) {
            const std::wstring tip = AsWide(watch_.LampTooltip(row));
            TTTOOLINFOW tool{};
            tool.cbSize = sizeof tool;
            tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
            tool.hwnd = form_.Handle();
            tool.uId = reinterpret_cast<UINT_PTR>(lamp);
            tool.lpszText = const_cast<wchar_t*>(tip.c_str());
            SendMessageW(lampTips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        }
    }
}

void CompanionTab::ShowForDpi(HINSTANCE instance, UINT dpi) {
    // A width makes the tooltip break its text at the line ends of the history.
    if (lampTips_) SendMessageW(lampTips_, TTM_SETMAXTIPWIDTH, 0, controls_.Scaled(480));
    // Each new picture is given to its buttons before the one it replaces is destroyed.
    UniqueImageList save(LoadArtImageList(instance, L"SAVEGLYPH", dpi));
    SetButtonGlyph(controls_[MainControl::BitBtn2], save.Get());
    saveGlyph_ = std::move(save);
    std::vector<UniqueImageList> commands;
    for (const CommandColumn& column : kCommandColumns)
        commands.emplace_back(LoadArtImageList(instance, column.glyph, dpi));
    for (std::size_t row = 0; row < kCompanionCount; ++row)
        for (std::size_t column = 0; column < kCommandColumns.size(); ++column)
            SetButtonGlyph(controls_[CompanionControl(row, CommandPart(column))], commands[column].Get());
    commandGlyphs_ = std::move(commands);
}

void CompanionTab::Show(const CompanionSettings& settings, bool behindUnreadMark) {
    for (std::size_t row = 0; row < kCompanionCount; ++row) {
        const ProgramSettings& program = settings.programs[row];
        SetWindowTextW(controls_[CompanionControl(row, CompanionPart::PathEdit)], AsWide(program.path).c_str());
        Button_SetCheck(controls_[CompanionControl(row, CompanionPart::AutoRunBox)],
                        program.autoRun ? BST_CHECKED : BST_UNCHECKED);
        Button_SetCheck(controls_[CompanionControl(row, CompanionPart::AutoRestartBox)],
                        program.autoRestart ? BST_CHECKED : BST_UNCHECKED);
    }
    Button_SetCheck(controls_[MainControl::ChkTcmbKurGetir], settings.kurGetir ? BST_CHECKED : BST_UNCHECKED);
    Button_SetCheck(controls_[MainControl::ChkMesajAl], settings.mesajAl ? BST_CHECKED : BST_UNCHECKED);
    fileRead_ = true;
    readBehindUnreadMark_ = behindUnreadMark;
}

CompanionSettings CompanionTab::Shown() const {
    auto ticked = [this](MainControl box) { return Button_GetCheck(controls_[box]) == BST_CHECKED; };
    CompanionSettings settings;
    for (std::size_t row = 0; row < kCompanionCount; ++row)
        settings.programs[row] = {FromWide(WindowText(controls_[CompanionControl(row, CompanionPart::PathEdit)])),
                                  ticked(CompanionControl(row, CompanionPart::AutoRunBox)),
                                  ticked(CompanionControl(row, CompanionPart::AutoRestartBox))};
    settings.kurGetir = ticked(MainControl::ChkTcmbKurGetir);
    settings.mesajAl = ticked(MainControl::ChkMesajAl);
    return settings;
}

bool CompanionTab::SaveButtonTakesEnter() const {
    const HWND save = controls_[MainControl::BitBtn2];
    return IsWindowVisible(save) && IsWindowEnabled(save);
}

bool CompanionTab::OnClick(int id) {
    const std::optional<CompanionButton> button = CompanionButtonOf(id);
    if (!button) return false;
    if (button->part == CompanionPart::BrowseButton) {
        BrowseForProgram(button->row);
        return true;
    }
    // Commands are fire-and-forget: no lamp changes until the service reports; the tooltips tell the command asked.
    send_(kCommandColumns.at(CommandColumnOf(button->part)).command, button->row);
    ShowLampTooltips();
    return true;
}

void CompanionTab::BrowseForProgram(std::size_t row) {
    const HWND pathEdit = controls_[CompanionControl(row, CompanionPart::PathEdit)];
    const PathParts shown = SplitPath(FromWide(WindowText(pathEdit)));
    const std::wstring exeName = AsWide(kCompanionPrograms[row].exeName);
    const auto chosen =
        ChooseFileToOpen(form_.Handle(), {AsWide(shown.directory), AsWide(shown.name), exeName, exeName});
    // Only the row's own executable is taken, by its exact name; anything else changes nothing.
    if (!chosen || !IsProgramsExecutable(row, FromWide(*chosen))) return;
    SetWindowTextW(pathEdit, chosen->c_str());
}

void CompanionTab::ShowLamps(const std::optional<ObservedState::Report>& before) {
    const std::optional<ObservedState::Report>& report = observed_.LastReport();
    if (!report) return;
    for (std::size_t row = 0; row < kCompanionCount; ++row) {
        const bool running = report->running[row];
        // Before the first report a lamp is silver.
        if (before && before->running[row] == running) continue;
        const HWND lamp = controls_[CompanionControl(row, CompanionPart::Lamp)];
        const std::wstring caption = AsWide(LampCaption(running));
        controls_.SetBackground(lamp, LampColor(running ? LampLook::Running : LampLook::NotRunning));
        // Silver turns red under the same caption: the text is left, and the name's change is told with the name.
        const bool newText = WindowText(lamp) != caption;
        if (newText) SetWindowTextW(lamp, caption.c_str());
        TellLamp(row, newText ? NameTold::ByWindowText : NameTold::ByThisCall);
    }
}

void CompanionTab::ShowServicePresence() {
    for (std::size_t row = 0; row < kCompanionCount; ++row)
        TellLamp(row, NameTold::ByThisCall);
}

std::u16string CompanionTab::LampName(std::size_t row) const {
    const std::optional<ObservedState::Report>& report = observed_.LastReport();
    LampLook look = LampLook::NotYetReported;
    if (report) look = report->running[row] ? LampLook::Running : LampLook::NotRunning;
    return LampAccessibleName(row, look, observed_.Presence().GoneSince().has_value());
}

void CompanionTab::TellLamp(std::size_t row, NameTold told) {
    std::u16string name = LampName(row);
    if (name == lampNames_[row]) return;
    lampNames_[row] = std::move(name);
    const HWND lamp = controls_[CompanionControl(row, CompanionPart::Lamp)];
    SetAccessibleName(lamp, AsWide(lampNames_[row]), told);
    TellLiveRegionChanged(lamp);
}

void CompanionTab::ShowLampTooltips() {
    if (!lampTips_) return;
    for (std::size_t row = 0; row < kCompanionCount; ++row) {
        const std::wstring text = AsWide(watch_.LampTooltip(row));
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = form_.Handle();
        tool.uId = reinterpret_cast<UINT_PTR>(controls_[CompanionControl(row, CompanionPart::Lamp)]);
        tool.lpszText = const_cast<wchar_t*>(text.c_str());
        SendMessageW(lampTips_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}
