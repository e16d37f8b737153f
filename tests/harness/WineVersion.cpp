/*
 * Asks ntdll for Wine's version export at run time, and builds the platform's name and the major
 * version test on its answer, where empty means Windows.
 */
#include "WineVersion.h"

#include <charconv>

#include <windows.h>

namespace harness {

std::string WineVersion() {
    using GetVersion = const char*(CDECL*)();
    const auto getVersion = reinterpret_cast<GetVersion>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")));
    const char* version = getVersion == nullptr ? nullptr : getVersion();
    return version == nullptr ? std::string() : std::string(version);
}

std::string PlatformName() {
    const std::string version = WineVersion();
    return version.empty() ? "Windows" : "Wine " + version;
}

bool UnderWineMajor(int major) {
    const std::string version = WineVersion();
    int found = 0;
    // Parses the whole leading number, so "10.0" gives 10 and does not pass for 1. An empty
    // version fails to parse and gives false.
    const auto [end, error] = std::from_chars(version.data(), version.data() + version.size(), found);
    return error == std::errc() && found == major && (end == version.data() + version.size() || *end == '.');
}

} // namespace harness
