#include "winui/ComOnDemand.h"

#include <windows.h>
#include <objbase.h>

namespace {

// Whether this thread's own call started COM (S_OK or S_FALSE: either one is balanced by CoUninitialize).
thread_local bool g_started = false;

} // namespace

void NeedComOnThisThread() noexcept {
    if (!g_started) g_started = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

ComOnDemand::~ComOnDemand() {
    if (g_started) {
        g_started = false;
        CoUninitialize();
    }
}
