#pragma once
// The window's own switches in PelorinConsole.ini, section [Window]: MinimizeToTray (default 0: a minimised
// window stays on the taskbar; 1: it leaves the taskbar and the notification icon brings it back) and Notify
// (default 1; 0: no balloons and no flashing). Read as every other switch is: a whole number, 0 off and any
// other on. A value that is no whole number leaves the default and is told, so that a typo does not keep the
// console from starting; an empty value counts as absent, as it does for the other switches.
#include <string>
#include <vector>

#include "protocol/Numbers.h"
#include "protocol/TulPaths.h"

struct WindowSettings {
    bool minimizeToTray = false;
    bool notify = true;
};

struct InvalidSetting {
    std::u16string key;
    std::u16string value;
    bool defaultValue;
    NumberFault fault = NumberFault::NotANumber;
};

struct WindowSettingsRead {
    WindowSettings settings;
    std::vector<InvalidSetting> invalid; // in the order of the keys
};

inline constexpr std::u16string_view kWindowSection = u"Window";

WindowSettingsRead LoadWindowSettings(const KeyReader& read);

// What the box says of the invalid values, one line each, the value quoted by QuotedSettingValue:
// "C:\Pelorin\PelorinConsole.ini: [Window] Notify="yes" is not valid; expected a whole number (0 off, any other
// on). The default 1 holds.", or for a number too large: "... Notify="99999999999" is not valid: too large for a
// 32-bit number. The default 1 holds."
std::u16string InvalidSettingsText(std::u16string_view file, const std::vector<InvalidSetting>& invalid);
