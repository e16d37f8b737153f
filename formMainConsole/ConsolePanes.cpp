#include "formMainConsole/ConsolePanes.h"

#include <commctrl.h>

#include <iterator>

#include "base/WideText.h"
#include "formMainConsole/MainConsoleIds.h"
#include "formMainConsole/MainConsoleLayout.h"
#include "link/LinkMessages.h"
#include "winui/Accessibility.h"

namespace {

// A pane's long replacement goes on in steps of about this long, the window handling its messages between them.
constexpr std::chrono::milliseconds kPaneStep{12};

} // namespace

ConsolePanes::ConsolePanes(const Form& form, ControlSet& controls, ObservedState& observed)
    : form_(form), controls_(controls), observed_(observed) {}

void ConsolePanes::Build() {
    // Texts of up to twice the largest datagram (line breaks made CR LF) go in whole through EM_REPLACESEL.
    for (const PaneControls& pane : kPaneControls)
        SendMessageW(controls_[pane.memo], EM_SETLIMITTEXT, 0, 0);
    // A pane is heard by its tab's caption, as the operator sees it; left to itself the system would name it by
    // whatever label stands before it ("Yenileme Zamanı"), or by nothing.
    const HWND tabs = controls_[MainControl::PageControl1];
    for (std::size_t index = 0; index < kPaneCount; ++index) {
        wchar_t caption[64] = L"";
        TCITEMW tab{};
        tab.mask = TCIF_TEXT;
        tab.pszText = caption;
        tab.cchTextMax = static_cast<int>(std::size(caption));
        TabCtrl_GetItem(tabs, static_cast<int>(index), &tab);
        SetAccessibleName(controls_[kPaneControls[index].memo], caption);
    }
    // The count of connections is heard by its label, as it stands beside it.
    std::wstring count = WindowText(controls_[MainControl::Label1]);
    if (count.ends_with(L':')) count.pop_back();
    SetAccessibleName(controls_[MainControl::Edit1], count);
}

void ConsolePanes::Push(PaneName pane, std::u16string text) {
    schedule_.Push(static_cast<std::size_t>(pane), std::move(text));
}

void ConsolePanes::OnLinkQuiet() { schedule_.OnLinkQuiet(); }

bool ConsolePanes::OnTimer(UINT_PTR id) {
    if (id != kPaneFrameTimer) return false;
    schedule_.OnTimer();
    return true;
}

void ConsolePanes::Stop() { StopPaneTimer(); }

void ConsolePanes::StartPaneTimer(std::chrono::milliseconds wait) {
    SetTimer(form_.Handle(), kPaneFrameTimer, static_cast<UINT>(wait.count()), nullptr);
}

void ConsolePanes::StopPaneTimer() { KillTimer(form_.Handle(), kPaneFrameTimer); }

bool ConsolePanes::SetPaneText(std::size_t index, const std::u16string& payload) {
    const auto pane = static_cast<PaneName>(index);
    // Recorded whole as the pane is to hold it, also while a long replacement goes on in steps.
    const std::u16string text = ToPaneText(payload);
    observed_.RecordPaneText(pane, MemoText(text));
    // Where the operator had scrolled to stays in view.
    return ReplacePaneText(controls_[kPaneControls.at(index).memo], shown_.at(index), AsWide(text), kPaneStep);
}
