#pragma once
// This machine's clocks, read once for each thing the console observes.
#include <windows.h>

#include <chrono>
#include <cwchar>

#include "base/WideText.h"
#include "watch/ObservedState.h"

inline ObservedTime ReadClocks() {
    const auto at = std::chrono::steady_clock::now();
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t stamp[32];
    swprintf(stamp,
             32,
             L"%04u-%02u-%02u %02u:%02u:%02u",
             now.wYear,
             now.wMonth,
             now.wDay,
             now.wHour,
             now.wMinute,
             now.wSecond);
    return {{at, ClockTime{now.wHour, now.wMinute, now.wSecond}}, FromWide(stamp)};
}
