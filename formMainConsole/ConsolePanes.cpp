#include "formMainConsole/ConsolePanes.h"

#include "base/WideText.h"
#include "formMainConsole/MainConsoleIds.h"
#include "formMainConsole/MainConsoleLayout.h"
#include "link/LinkMessages.h"

namespace {

// A pane's long replacement goes on in steps of about this long, the window handling its messages between them.
constexpr std::chrono::milliseconds kPaneStep{12};

} // namespace

ConsolePanes::ConsolePanes(const Form& form, ControlSet& controls) : form_(form), controls_(controls) {}

void ConsolePanes::Build() {
    // Texts of up to twice the largest datagram (line breaks made CR LF) go in whole through EM_REPLACESEL.
    for (const PaneTag& pane : kPaneTags)
        SendMessageW(controls_[PaneMemoName(pane.pane)], EM_SETLIMITTEXT, 0, 0);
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
    // Where the operator had scrolled to stays in view.
    return ReplacePaneText(controls_[PaneMemoName(static_cast<PaneName>(index))],
                           shown_.at(index),
                           AsWide(ToPaneText(payload)),
                           kPaneStep);
}
