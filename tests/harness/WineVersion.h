#pragma once
// Which Wine the tests run under, from ntdll's own wine_get_version export, which Windows does not have. A few
// tests read windows that only one Wine makes (Wine 8's notification area, its font metrics); they say so by
// skipping elsewhere, never by passing quietly.
#include <string>

#include <gtest/gtest.h>

namespace harness {

// "8.0", "10.0" ...; empty on Windows.
std::string WineVersion();

// "Wine 10.0", or "Windows" when there is no Wine.
std::string PlatformName();

// Whether the tests run under Wine with this major version.
bool UnderWineMajor(int major);

} // namespace harness

// Skips the test unless it runs under Wine 8; why names what the test reads that only Wine 8 makes.
#define PELORIN_SKIP_UNLESS_WINE8(why)                                                                               \
    do {                                                                                                           \
        if (!harness::UnderWineMajor(8))                                                                           \
            GTEST_SKIP() << "holds only under Wine 8 (" << (why) << "); this is " << harness::PlatformName();        \
    } while (false)
