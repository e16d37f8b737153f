#include "winui/PaneSchedule.h"

#include <algorithm>
#include <utility>

PaneSchedule::PaneSchedule(std::size_t panes, std::function<Clock::time_point()> now, Window& window)
    : now_(std::move(now)), window_(window), panes_(panes) {}

void PaneSchedule::Push(std::size_t pane, std::u16string text) {
    Pane& p = panes_.at(pane);
    p.text = std::move(text);
    p.due = true;
    p.pushNumber = ++pushes_;
    quietSincePush_ = false;
    // A frame going on in steps takes a newer text of the pane it is setting; what else came is timed at its end.
    if (frameOpen_) return;
    ShowPushesAt(now_());
}

void PaneSchedule::ShowPushesAt(Clock::time_point now) {
    // The panes are set as soon as the listener has handed over what its socket holds (OnLinkQuiet): a lone push
    // at once, a burst at its end. While datagrams keep coming the panes are set now and then only, less often
    // when setting them has been costly, so that their share of the main thread stays small.
    ShowAt(std::max(now + kFrame, lastFrame_ + std::max<Clock::duration>(kBurstFrame, kCostShare * lastCost_)));
}

void PaneSchedule::OnLinkQuiet() {
    quietSincePush_ = true;
    if (frameOpen_ || !AnyDue()) return;
    const auto due = lastFrame_ + kFrame;
    if (now_() >= due) {
        ShowPending();
        return;
    }
    ShowAt(due);
}

void PaneSchedule::OnTimer() { ShowPending(); }

bool PaneSchedule::AnyDue() const {
    return std::any_of(panes_.begin(), panes_.end(), [](const Pane& pane) { return pane.due; });
}

void PaneSchedule::ShowAt(Clock::time_point due) {
    if (timerSet_ && timerDue_ <= due) return;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - now_());
    window_.StartPaneTimer(std::max(wait, std::chrono::milliseconds{1}));
    timerSet_ = true;
    timerDue_ = due;
}

void PaneSchedule::ShowPending() {
    if (timerSet_) {
        window_.StopPaneTimer();
        timerSet_ = false;
    }
    const auto start = now_();
    if (!frameOpen_) {
        frameOpen_ = true;
        lastFrame_ = start;
        frameCost_ = {};
        frameLast_ = pushes_;
    }
    for (const Pane& pane : panes_)
        if (pane.started) frameLast_ = std::max(frameLast_, pane.pushNumber);
    std::vector<std::size_t> order(panes_.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
        return panes_[a].pushNumber < panes_[b].pushNumber;
    });
    bool whole = true;
    for (const std::size_t i : order) {
        Pane& pane = panes_[i];
        if (!pane.due || pane.pushNumber > frameLast_) continue;
        // A pane set part of the way holds back the panes pushed after it.
        if (!window_.SetPaneText(i, pane.text)) {
            pane.started = true;
            whole = false;
            break;
        }
        pane.due = false;
        pane.started = false;
        pane.text.clear();
    }
    const auto end = now_();
    frameCost_ += end - start;
    if (!whole) {
        ShowAt(end + kStepWait);
        return;
    }
    frameOpen_ = false;
    lastCost_ = frameCost_;
    if (!AnyDue()) return;
    // Pushes that came while the frame went on in steps: as they would have been timed had the frame been one call.
    if (quietSincePush_)
        ShowAt(lastFrame_ + kFrame);
    else
        ShowPushesAt(end);
}
