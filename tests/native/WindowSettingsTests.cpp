// The window's switches of PelorinConsole.ini: read as every switch is, an invalid value told with the file, the key
// and the value while the default holds.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "formMainConsole/WindowSettings.h"

namespace {

struct Case {
    const char* what;
    std::map<std::u16string, std::u16string> keys; // of [Window]
    bool minimizeToTray;
    bool notify;
    std::vector<std::u16string> invalidKeys;
};

TEST(WindowSettings, ReadsBothSwitchesAndTellsWhatIsNoWholeNumber) {
    const Case cases[] = {
        {"no keys: the defaults", {}, false, true, {}},
        {"both set", {{u"MinimizeToTray", u"1"}, {u"Notify", u"0"}}, true, false, {}},
        {"any whole number other than 0 is on", {{u"MinimizeToTray", u"-3"}, {u"Notify", u"0x10"}}, true, true, {}},
        {"hexadecimal zero is off", {{u"Notify", u"$0"}}, false, false, {}},
        {"an empty value counts as absent", {{u"MinimizeToTray", u""}, {u"Notify", u""}}, false, true, {}},
        {"a typo leaves the default and is told",
         {{u"MinimizeToTray", u"yes"}, {u"Notify", u"0"}},
         false,
         false,
         {u"MinimizeToTray"}},
        {"both invalid, told in the order of the keys",
         {{u"MinimizeToTray", u" 1"}, {u"Notify", u"off"}},
         false,
         true,
         {u"MinimizeToTray", u"Notify"}},
        {"a number too large for a switch", {{u"Notify", u"99999999999"}}, false, true, {u"Notify"}},
    };
    for (const Case& c : cases) {
        std::vector<std::u16string> sections;
        const WindowSettingsRead read = LoadWindowSettings(
            [&](std::u16string_view section, std::u16string_view key) -> std::optional<std::u16string> {
                sections.emplace_back(section);
                const auto found = c.keys.find(std::u16string(key));
                if (found == c.keys.end()) return std::nullopt;
                return found->second;
            });
        EXPECT_EQ(read.settings.minimizeToTray, c.minimizeToTray) << c.what;
        EXPECT_EQ(read.settings.notify, c.notify) << c.what;
        std::vector<std::u16string> invalidKeys;
        for (const InvalidSetting& setting : read.invalid) {
            invalidKeys.push_back(setting.key);
            EXPECT_EQ(setting.value, c.keys.at(setting.key)) << c.what;
        }
        EXPECT_EQ(invalidKeys, c.invalidKeys) << c.what;
        EXPECT_EQ(sections, (std::vector<std::u16string>{u"Window", u"Window"})) << c.what;
    }
}

TEST(WindowSettings, TheBoxNamesTheFileTheKeyTheValueAndTheDefault) {
    EXPECT_EQ(InvalidSettingsText(u"C:\\Pelorin\\PelorinConsole.ini",
                                  {{u"MinimizeToTray", u"yes", false}, {u"Notify", u"kapalı", true}}),
              u"C:\\Pelorin\\PelorinConsole.ini: [Window] MinimizeToTray=\"yes\" geçersiz; beklenen: bir tam sayı "
              u"(0 kapalı, başka her sayı açık). Varsayılan 0 geçerli.\n"
              u"C:\\Pelorin\\PelorinConsole.ini: [Window] Notify=\"kapalı\" geçersiz; beklenen: bir tam sayı "
              u"(0 kapalı, başka her sayı açık). Varsayılan 1 geçerli.");
}

} // namespace
