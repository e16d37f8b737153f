#pragma once
// The hourglass while the main thread is busy with a synchronous call: no message is handled meanwhile, so
// nothing sets the cursor back before this restores it.
#include <windows.h>

class WaitCursor {
public:
    WaitCursor() noexcept : previous_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { SetCursor(previous_); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR previous_;
};
