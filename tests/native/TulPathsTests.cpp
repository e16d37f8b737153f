// TulPaths.ini as both the console and the service read it: whole numbers and switches, loading with defaults,
// and the order of a save.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "protocol/Numbers.h"
#include "protocol/TulPaths.h"
#include "FailureText.h"

namespace {

using harness::Show;

TEST(ParseWholeNumber, ReadsDecimalAndBothHexadecimalPrefixes) {
    const struct {
        std::u16string_view text;
        std::optional<std::int64_t> value;
    } cases[] = {
        {u"0", 0},
        {u"1", 1},
        {u"7", 7},
        {u"-3", -3},
        {u"+3", 3},
        {u"2147483647", 2147483647},
        {u"-2147483648", -2147483648LL},
        {u"0x1", 1},
        {u"0X1f", 31},
        {u"$A", 10},
        {u"$a", 10},
        {u"0x0", 0},
        {u"$FFFFFFFF", -1},
        {u"0x80000000", -2147483648LL},
        {u"2147483648", std::nullopt},
        {u"-2147483649", std::nullopt},
        {u"0x100000000", std::nullopt},
        {u"$123456789", std::nullopt},
        {u"", std::nullopt},
        {u"abc", std::nullopt},
        {u"0x", std::nullopt},
        {u"$", std::nullopt},
        {u"-", std::nullopt},
        {u"1 ", std::nullopt},
        {u" 1", std::nullopt},
        {u"1a", std::nullopt},
        {u"0xG", std::nullopt},
        {u"-0x1", std::nullopt},
        {u"\uFF11", std::nullopt}, // a full-width digit one
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseWholeNumber(c.text), c.value) << Show(c.text);
    }
}

// A refused number is said to be too large only when it has a number's form and its value is past 32 bits.
TEST(WholeNumberFault, TellsANumberTooLargeFromNoNumber) {
    const struct {
        std::u16string_view text;
        NumberFault fault;
    } cases[] = {
        {u"2147483648", NumberFault::TooLarge},
        {u"+2147483648", NumberFault::TooLarge},
        {u"4294967296", NumberFault::TooLarge},
        {u"99999999999", NumberFault::TooLarge},
        {u"99999999999999999999999999999999999999", NumberFault::TooLarge},
        {u"-2147483649", NumberFault::TooSmall},
        {u"-99999999999", NumberFault::TooSmall},
        {u"0x100000000", NumberFault::TooLarge},
        {u"$123456789", NumberFault::TooLarge},
        {u"0X1FFFFFFFFFFFFFFFF", NumberFault::TooLarge},
        // Nine digits that hold a small value: refused for its length, but not too large.
        {u"0x000000001", NumberFault::NotANumber},
        {u"99999999999a", NumberFault::NotANumber},
        {u" 99999999999", NumberFault::NotANumber},
        {u"-0x100000000", NumberFault::NotANumber},
        {u"0x", NumberFault::NotANumber},
        {u"", NumberFault::NotANumber},
        {u"yes", NumberFault::NotANumber},
        {u"1e12", NumberFault::NotANumber},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(ParseWholeNumber(c.text)) << Show(c.text);
        EXPECT_EQ(WholeNumberFault(c.text), c.fault) << Show(c.text);
    }
}

TEST(ReadSwitch, IsOnForAnyNumberButZeroAndTheDefaultForNoNumber) {
    const struct {
        std::optional<std::u16string> value;
        bool defaultValue;
        bool on;
    } cases[] = {
        {u"1", false, true},
        {u"7", false, true},
        {u"0x1", false, true},
        {u"$A", false, true},
        {u"-1", false, true},
        {u"0", true, false},
        {u"0x0", true, false},
        {u"$0", true, false},
        {u"abc", false, false},
        {u"abc", true, true},
        {u"", false, false},
        {u"", true, true},
        {std::nullopt, false, false},
        {std::nullopt, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadSwitch(c.value, c.defaultValue), c.on)
            << (c.value ? Show(*c.value) : "absent") << " default " << c.defaultValue;
    }
}

// A settings file as the profile functions see it: section and key names match in any letter case.
class FakeFile {
public:
    void Set(std::u16string section, std::u16string key, std::u16string value) {
        values_[{Lower(section), Lower(key)}] = std::move(value);
    }
    KeyReader Reader() {
        return [this](std::u16string_view section, std::u16string_view key) -> std::optional<std::u16string> {
            reads.emplace_back(section, key);
            const auto found = values_.find({Lower(section), Lower(key)});
            if (found == values_.end()) return std::nullopt;
            return found->second;
        };
    }
    std::vector<std::pair<std::u16string, std::u16string>> reads;

private:
    static std::u16string Lower(std::u16string_view text) {
        std::u16string lower(text);
        for (char16_t& c : lower)
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        return lower;
    }
    std::map<std::pair<std::u16string, std::u16string>, std::u16string> values_;
};

TEST(LoadCompanionSettings, WithoutAFileGivesTheDefaultPathsAndOnlyMesajAlOn) {
    FakeFile file;
    int asked = 0;
    const CompanionSettings settings = LoadCompanionSettings(file.Reader(), [&] {
        ++asked;
        return std::u16string(u"C:\\Program Files (x86)");
    });
    EXPECT_EQ(asked, 4) << "the Program Files directory is asked afresh for every row";
    const char16_t* paths[] = {u"C:\\Program Files (x86)\\Varnoska\\Halvar\\Halvar.exe",
                               u"C:\\Program Files (x86)\\Varnoska\\Pennick\\Pennick.exe",
                               u"C:\\Program Files (x86)\\Varnoska\\Sorvent\\Sorvent.exe",
                               u"C:\\Program Files (x86)\\Varnoska\\Tamrisk\\Tamrisk.exe"};
    for (std::size_t row = 0; row < kCompanionCount; ++row) {
        EXPECT_EQ(settings.programs[row].path, paths[row]);
        EXPECT_FALSE(settings.programs[row].autoRun);
        EXPECT_FALSE(settings.programs[row].autoRestart);
    }
    EXPECT_FALSE(settings.kurGetir);
    EXPECT_TRUE(settings.mesajAl);
    // Read in table order, each row's three keys in turn, then the two service-wide switches.
    ASSERT_EQ(file.reads.size(), 14u);
    EXPECT_EQ(file.reads[0], (std::pair<std::u16string, std::u16string>{u"Halvar", u"DosyaYolu"}));
    EXPECT_EQ(file.reads[5], (std::pair<std::u16string, std::u16string>{u"Pennick", u"AutoRestart"}));
    EXPECT_EQ(file.reads[13], (std::pair<std::u16string, std::u16string>{u"Mesaj", u"MesajAl"}));
}

TEST(LoadCompanionSettings, KeepsAnEmptyPathAndReadsOddSwitchValues) {
    FakeFile file;
    file.Set(u"HALVAR", u"dosyayolu", u"");
    file.Set(u"halvar", u"AUTORUN", u"7");
    file.Set(u"Halvar", u"AutoRestart", u"0x1");
    file.Set(u"Pennick", u"DosyaYolu", u"D:\\P\\Pennick.exe");
    file.Set(u"Pennick", u"AutoRun", u"$A");
    file.Set(u"Pennick", u"AutoRestart", u"abc");
    file.Set(u"Sorvent", u"AutoRun", u"");
    file.Set(u"Sorvent", u"AutoRestart", u"0");
    file.Set(u"Kurlar", u"OtomatikKurGetir", u"-1");
    file.Set(u"Mesaj", u"MesajAl", u"");
    const CompanionSettings settings = LoadCompanionSettings(file.Reader(), [] { return std::u16string(); });
    EXPECT_EQ(settings.programs[0].path, u"");
    EXPECT_TRUE(settings.programs[0].autoRun);
    EXPECT_TRUE(settings.programs[0].autoRestart);
    EXPECT_EQ(settings.programs[1].path, u"D:\\P\\Pennick.exe");
    EXPECT_TRUE(settings.programs[1].autoRun);
    EXPECT_FALSE(settings.programs[1].autoRestart);
    // Without a Program Files directory the default begins at the leading backslash.
    EXPECT_EQ(settings.programs[2].path, u"\\Varnoska\\Sorvent\\Sorvent.exe");
    EXPECT_FALSE(settings.programs[2].autoRun);
    EXPECT_FALSE(settings.programs[2].autoRestart);
    EXPECT_TRUE(settings.kurGetir);
    EXPECT_TRUE(settings.mesajAl) << "an empty MesajAl is its default, on";
}

TEST(SettingsEntries, AreTheFourteenKeysInTheirOrderWithSwitchesAsOneAndZero) {
    CompanionSettings settings;
    settings.programs[0] = {u"C:\\H\\Halvar.exe", true, false};
    settings.programs[1] = {u"", false, true};
    settings.programs[2] = {u"S", false, false};
    settings.programs[3] = {u"T", true, true};
    settings.kurGetir = true;
    settings.mesajAl = false;
    const struct {
        const char16_t *section, *key, *value;
    } expected[] = {
        {u"Halvar", u"DosyaYolu", u"C:\\H\\Halvar.exe"},
        {u"Halvar", u"AutoRun", u"1"},
        {u"Halvar", u"AutoRestart", u"0"},
        {u"Pennick", u"DosyaYolu", u""},
        {u"Pennick", u"AutoRun", u"0"},
        {u"Pennick", u"AutoRestart", u"1"},
        {u"Sorvent", u"DosyaYolu", u"S"},
        {u"Sorvent", u"AutoRun", u"0"},
        {u"Sorvent", u"AutoRestart", u"0"},
        {u"Tamrisk", u"DosyaYolu", u"T"},
        {u"Tamrisk", u"AutoRun", u"1"},
        {u"Tamrisk", u"AutoRestart", u"1"},
        {u"Kurlar", u"OtomatikKurGetir", u"1"},
        {u"Mesaj", u"MesajAl", u"0"},
    };
    const auto entries = SettingsEntries(settings);
    ASSERT_EQ(entries.size(), std::size(expected));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].section, expected[i].section) << i;
        EXPECT_EQ(entries[i].key, expected[i].key) << i;
        EXPECT_EQ(entries[i].value, expected[i].value) << i;
    }
}

struct SwitchCase {
    std::u16string_view value;
    bool defaultValue;
    bool expected;
};

TEST(TulPathsSwitches, WholeNumbersNonZeroOnElseDefault) {
    const SwitchCase cases[] = {
        {u"1", false, true},
        {u"0", true, false},
        {u"7", false, true},
        {u"-1", false, true},
        {u"-0", true, false},
        {u"+3", false, true},
        {u"0x1", false, true},
        {u"0X10", false, true},
        {u"0x0", true, false},
        {u"$1", false, true},
        {u"$ff", false, true},
        {u"$0", true, false},
        {u"0xFFFFFFFF", false, true},
        {u"2147483647", false, true},
        {u"-2147483648", false, true},
        {u"2147483648", false, false},
        {u"2147483648", true, true},
        {u"0x100000000", false, false},
        {u"", false, false},
        {u"", true, true},
        {u"abc", false, false},
        {u"abc", true, true},
        {u"1a", false, false},
        {u"0x", false, false},
        {u"$", true, true},
        {u"-", false, false},
        {u" 1", false, false},
        {u"1 ", false, false},
        {u"\u0661", false, false},
        {u"00", true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadSwitch(std::u16string(c.value), c.defaultValue), c.expected)
            << "'" << Show(c.value) << "' default " << c.defaultValue;
    }
}

// The console shows what TulPaths.ini holds and the service acts on it: both load the file through
// LoadCompanionSettings (protocol/ProfileFile.h's ReadCompanionSettings on Windows), so each value gives both the
// same switch. These values are the ones on which the two once differed ("-$1" started Halvar at the service while
// the console showed AutoRun off) or could differ: a sign before a prefix, a ninth hexadecimal digit, blanks.
TEST(TulPathsSwitches, TheConsoleAndTheServiceReadEveryValueAlike) {
    const struct {
        std::u16string_view value;
        bool on;     // a switch whose default is off: AutoRun, AutoRestart, OtomatikKurGetir
        bool onAlso; // MesajAl, whose default is on
    } cases[] = {
        {u"-$1", false, true},
        {u"+$1", false, true},
        {u"-0x1", false, true},
        {u"+0X1", false, true},
        {u"$-1", false, true},
        {u"0x-1", false, true},
        {u"0x000000001", false, true},
        {u"$000000000", false, true},
        {u"0x00000001", true, true},
        {u"$0", false, false},
        {u"$FFFFFFFF", true, true},
        {u"-1", true, true},
        {u"-0", false, false},
        {u"+0", false, false},
        {u"1", true, true},
        {u"0", false, false},
        {u" 1", false, true},
        {u"0 ", false, true},
        {u"", false, true},
    };
    for (const auto& c : cases) {
        FakeFile file;
        for (const char16_t* key : {u"AutoRun", u"AutoRestart"})
            file.Set(u"Halvar", key, std::u16string(c.value));
        file.Set(u"Kurlar", u"OtomatikKurGetir", std::u16string(c.value));
        file.Set(u"Mesaj", u"MesajAl", std::u16string(c.value));
        const CompanionSettings settings = LoadCompanionSettings(file.Reader(), [] { return std::u16string(); });
        EXPECT_EQ(settings.programs[0].autoRun, c.on) << Show(c.value);
        EXPECT_EQ(settings.programs[0].autoRestart, c.on) << Show(c.value);
        EXPECT_EQ(settings.kurGetir, c.on) << Show(c.value);
        EXPECT_EQ(settings.mesajAl, c.onAlso) << Show(c.value);
    }
}

} // namespace
