#pragma once
// When the console's panes are set, worked out without a window: each pane keeps only its newest text, and the
// panes are set together, in the order of their pushes, once the listener has handed over what its socket holds
// (a lone push at once, a burst at its end), at most once per frame; while datagrams keep coming less often, and
// less often still when setting the panes was costly. A pane whose new text takes longer than a short step to
// set is set in steps, the window handling its messages between them.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class PaneSchedule {
public:
    using Clock = std::chrono::steady_clock;
    // The panes are set at most this often: every other frame of a 60 Hz display or so. The newest text shows
    // within about this long of the end of a burst, and a burst that goes on shows its first texts after this long.
    static constexpr std::chrono::milliseconds kFrame{25};
    // While datagrams keep coming, the panes are set at most this often: setting a pane and painting what changed
    // costs more than handling many datagrams (the figures are in docs/measurements/).
    static constexpr std::chrono::milliseconds kBurstFrame{100};
    // Setting the panes may take at most about a seventeenth of the main thread's time while pushes keep coming,
    // so that a pane whose text is costly to wrap cannot slow the handling of the datagrams down.
    static constexpr int kCostShare = 16;
    // A pane left part of the way to its text goes on after this long, once the window has had its messages.
    static constexpr std::chrono::milliseconds kStepWait{1};

    // What the schedule asks of the window.
    class Window {
    public:
        virtual ~Window() = default;
        // The pane timer goes off once after wait (at least 1 ms), instead of when it was set to before.
        virtual void StartPaneTimer(std::chrono::milliseconds wait) = 0;
        virtual void StopPaneTimer() = 0;
        // Sets the pane to text, or a step of the way there: true once the pane holds text. A pane left part of the
        // way is asked again soon, with the same text or a newer one.
        virtual bool SetPaneText(std::size_t pane, const std::u16string& text) = 0;
    };

    // The panes are numbered from 0 to panes - 1.
    PaneSchedule(std::size_t panes, std::function<Clock::time_point()> now, Window& window);

    // A datagram gave the pane a new text.
    void Push(std::size_t pane, std::u16string text);
    // The listener found its socket empty: what a burst left pending shows within a frame.
    void OnLinkQuiet();
    // The pane timer went off.
    void OnTimer();

private:
    struct Pane {
        std::u16string text; // the newest text, until the pane holds it
        bool due = false;
        bool started = false;         // set part of the way to its text
        std::uint64_t pushNumber = 0; // of the newest push, so that the panes are set in the order of their pushes
    };

    bool AnyDue() const;
    // Sets the pane timer to due, unless it is set to go off sooner.
    void ShowAt(Clock::time_point due);
    // The next frame for pushes that came while none could be set.
    void ShowPushesAt(Clock::time_point now);
    // A frame, or the next step of one: the due panes in the order of their pushes, up to the first that is not
    // set all the way.
    void ShowPending();

    std::function<Clock::time_point()> now_;
    Window& window_;
    std::vector<Pane> panes_;
    std::uint64_t pushes_ = 0;
    Clock::time_point lastFrame_{};
    Clock::duration lastCost_{};
    bool timerSet_ = false;
    Clock::time_point timerDue_{};
    // A frame goes on in steps until its panes are set; it sets the pushes up to frameLast_, and those of a pane
    // it has set part of the way, with the pushes before them.
    bool frameOpen_ = false;
    Clock::duration frameCost_{};
    std::uint64_t frameLast_ = 0;
    bool quietSincePush_ = false;
};
