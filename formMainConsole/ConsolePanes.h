#pragma once
// The panes that the service's text messages set: each keeps only its newest text, and the schedule says when
// they are set. The text a pane is given is recorded in what the console observed.
#include <array>
#include <chrono>
#include <cstddef>
#include <string>

#include <windows.h>

#include "protocol/Messages.h"
#include "watch/ObservedState.h"
#include "winui/Controls.h"
#include "winui/Form.h"
#include "winui/PaneSchedule.h"
#include "winui/PaneText.h"

class ConsolePanes final : private PaneSchedule::Window {
public:
    ConsolePanes(const Form& form, ControlSet& controls, ObservedState& observed);
    ConsolePanes(const ConsolePanes&) = delete;
    ConsolePanes& operator=(const ConsolePanes&) = delete;

    // Once the controls exist.
    void Build();

    // A pane's message came with its text.
    void Push(PaneName pane, std::u16string text);
    // The listener found its socket empty.
    void OnLinkQuiet();
    // The pane timer is this part's: false for any other.
    bool OnTimer(UINT_PTR id);
    // The window is going away: no pane is set any more.
    void Stop();

private:
    void StartPaneTimer(std::chrono::milliseconds wait) override;
    void StopPaneTimer() override;
    bool SetPaneText(std::size_t pane, const std::u16string& payload) override;

    const Form& form_;
    ControlSet& controls_;
    ObservedState& observed_;
    // What each pane holds, kept by ReplacePaneText: a repeated push leaves it alone.
    std::array<PaneText, kPaneCount> shown_{};
    PaneSchedule schedule_{kPaneCount, [] { return PaneSchedule::Clock::now(); }, *this};
};
