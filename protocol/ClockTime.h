#pragma once
// A time of day to the second, as the lamps, the watch and the service's messages write it.
#include <string>

#include "protocol/Numbers.h"

struct ClockTime {
    int hour, minute, second;
};

// "14:03:22"
inline std::u16string ClockTimeText(const ClockTime& time) { return ClockText(time.hour, time.minute, time.second); }
