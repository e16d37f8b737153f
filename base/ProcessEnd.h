#pragma once
// A window told by a posted message when a process ends, with no thread of ours awake while it runs: the system's
// thread pool waits on the process.
#include <memory>

#include <windows.h>

#include "base/Handles.h"

class ProcessEndNotice {
public:
    // Posts message (wParam: the process id) to target once the process has ended. Empty when the process cannot
    // be waited for: ended already, or another user's that this one may not watch.
    static std::unique_ptr<ProcessEndNotice> Watch(unsigned long processId, HWND target, UINT message);
    // Waits for a notice being posted at that moment; after it, none is posted.
    ~ProcessEndNotice();
    ProcessEndNotice(const ProcessEndNotice&) = delete;
    ProcessEndNotice& operator=(const ProcessEndNotice&) = delete;

    unsigned long ProcessId() const noexcept { return processId_; }

private:
    ProcessEndNotice(unsigned long processId, HWND target, UINT message)
        : processId_(processId), target_(target), message_(message) {}
    static void CALLBACK Ended(void* self, BOOLEAN timedOut);

    unsigned long processId_;
    HWND target_;
    UINT message_;
    UniqueHandle process_;
    HANDLE wait_ = nullptr;
};
