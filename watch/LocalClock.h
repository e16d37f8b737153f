#pragma once
// The time of day by this machine's clock, as the lamps and the service's watch tell it.
#include <windows.h>

#include "protocol/ClockTime.h"

inline ClockTime LocalClockTime() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return ClockTime{now.wHour, now.wMinute, now.wSecond};
}
