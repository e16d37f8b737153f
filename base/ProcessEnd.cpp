#include "base/ProcessEnd.h"

std::unique_ptr<ProcessEndNotice> ProcessEndNotice::Watch(unsigned long processId, HWND target, UINT message) {
    std::unique_ptr<ProcessEndNotice> notice(new ProcessEndNotice(processId, target, message));
    notice->process_ = UniqueHandle(OpenProcess(SYNCHRONIZE, FALSE, processId));
    if (!notice->process_) return nullptr;
    if (!RegisterWaitForSingleObject(&notice->wait_,
                                     notice->process_.Get(),
                                     &ProcessEndNotice::Ended,
                                     notice.get(),
                                     INFINITE,
                                     WT_EXECUTEONLYONCE))
        return nullptr;
    return notice;
}

ProcessEndNotice::~ProcessEndNotice() {
    // INVALID_HANDLE_VALUE: returns once a callback that has begun has ended, so that none outlives the object.
    if (wait_) UnregisterWaitEx(wait_, INVALID_HANDLE_VALUE);
}

void CALLBACK ProcessEndNotice::Ended(void* self, BOOLEAN /*timedOut*/) {
    const auto& notice = *static_cast<const ProcessEndNotice*>(self);
    PostMessageW(notice.target_, notice.message_, notice.processId_, 0);
}
