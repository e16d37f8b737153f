// The window's switches of PelorinConsole.ini: read as every switch is, an invalid value told with the file, the key
// and the value while the default holds.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "watch/WindowSettings.h"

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

// A value is quoted whole up to 64 characters, else its start and an ellipsis; a number past 32 bits is said to be
// too large (or too small), not no number.
TEST(WindowSettings, TheBoxQuotesTheStartOfALongValueAndSaysANumberIsTooLarge) {
    const std::u16string huge(3000, u'y');
    const std::u16string sixtyFour(64, u'z');
    // A letter outside the basic plane whose pair would be cut by the 64th character.
    const std::u16string pairAtTheEnd = std::u16string(63, u'a') + u"\U0001F600" + u"bbb";
    const struct {
        const char* what;
        std::u16string value;
        std::u16string shown;
    } cases[] = {
        {"64 characters, whole", sixtyFour, u"Notify=\"" + sixtyFour + u"\" geçersiz; beklenen: bir tam sayı"},
        {"65 characters", sixtyFour + u"!", u"Notify=\"" + sixtyFour + u"…\" geçersiz; beklenen: bir tam sayı"},
        {"3 000 characters", huge, u"Notify=\"" + huge.substr(0, 64) + u"…\" geçersiz; beklenen: bir tam sayı"},
        {"a pair kept whole", pairAtTheEnd, u"Notify=\"" + std::u16string(63, u'a') + u"…\" geçersiz"},
        {"too large", u"99999999999", u"Notify=\"99999999999\" geçersiz: 32 bitlik bir sayı için çok büyük."},
        {"too large in hexadecimal",
         u"0x100000000",
         u"Notify=\"0x100000000\" geçersiz: 32 bitlik bir sayı için çok büyük."},
        {"too small", u"-2147483649", u"Notify=\"-2147483649\" geçersiz: 32 bitlik bir sayı için çok küçük."},
        {"a huge number: too large, its start quoted",
         std::u16string(3000, u'9'),
         u"Notify=\"" + std::u16string(64, u'9') +
             u"…\" geçersiz: 32 bitlik bir sayı için çok büyük. Varsayılan 1 geçerli."},
    };
    for (const auto& c : cases) {
        const WindowSettingsRead read =
            LoadWindowSettings([&](std::u16string_view, std::u16string_view key) -> std::optional<std::u16string> {
                if (key == u"Notify") return c.value;
                return std::nullopt;
            });
        const std::u16string text = InvalidSettingsText(u"C:\\Pelorin\\PelorinConsole.ini", read.invalid);
        EXPECT_TRUE(text.starts_with(u"C:\\Pelorin\\PelorinConsole.ini: [Window] " + c.shown)) << c.what;
        EXPECT_TRUE(text.ends_with(u". Varsayılan 1 geçerli.")) << c.what;
        EXPECT_LT(text.size(), 250u) << c.what; // of a value of 3 000 characters too
    }
}

} // namespace
