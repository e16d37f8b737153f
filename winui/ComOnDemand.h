#pragma once
// COM on the window's thread, started the first time something needs it (an accessibility client asking for a
// control's object, the file dialog) and not at start: loading COM costs every start tens of milliseconds, and
// most runs of the console never need it.
//
// One ComOnDemand lives as long as the thread runs its window (wWinMain holds it); it ends COM on that thread
// if COM was started there.
class ComOnDemand {
public:
    ComOnDemand() = default;
    ~ComOnDemand();
    ComOnDemand(const ComOnDemand&) = delete;
    ComOnDemand& operator=(const ComOnDemand&) = delete;
};

// Starts COM (single-threaded apartment) on the calling thread unless this thread started it before. A thread
// that runs COM already in another apartment keeps it as it is.
void NeedComOnThisThread() noexcept;
