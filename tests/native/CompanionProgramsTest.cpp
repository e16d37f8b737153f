// The companion programs' rules that need no window: switch values, loading with defaults, the order of a save,
// which chosen file a browse accepts, the command messages and the run states of a report.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "formMainConsole/CompanionPrograms.h"

namespace {

std::string Show(std::u16string_view text) { return testing::PrintToString(std::u16string(text)); }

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

TEST(SplitPath, CutsAtTheLastBackslashOrColon) {
    const struct {
        std::u16string_view path, directory, name;
    } cases[] = {
        {u"C:\\Program Files\\Varnoska\\Halvar\\Halvar.exe", u"C:\\Program Files\\Varnoska\\Halvar\\", u"Halvar.exe"},
        {u"C:Halvar.exe", u"C:", u"Halvar.exe"},
        {u"Halvar.exe", u"", u"Halvar.exe"},
        {u"", u"", u""},
        {u"C:\\Tools\\", u"C:\\Tools\\", u""},
        {u"\\\\server\\share\\Halvar.exe", u"\\\\server\\share\\", u"Halvar.exe"},
        {u"C:/Tools/Halvar.exe", u"C:", u"/Tools/Halvar.exe"},
    };
    for (const auto& c : cases) {
        const PathParts parts = SplitPath(c.path);
        EXPECT_EQ(parts.directory, c.directory) << Show(c.path);
        EXPECT_EQ(parts.name, c.name) << Show(c.path);
    }
}

TEST(IsProgramsExecutable, WantsTheRowsOwnNameInItsOwnLetterCase) {
    EXPECT_TRUE(IsProgramsExecutable(0, u"Z:\\anywhere\\Halvar.exe"));
    EXPECT_TRUE(IsProgramsExecutable(3, u"Tamrisk.exe"));
    EXPECT_FALSE(IsProgramsExecutable(0, u"Z:\\anywhere\\halvar.exe"));
    EXPECT_FALSE(IsProgramsExecutable(0, u"Z:\\anywhere\\HALVAR.EXE"));
    EXPECT_FALSE(IsProgramsExecutable(0, u"Z:\\anywhere\\Pennick.exe"));
    EXPECT_FALSE(IsProgramsExecutable(0, u"Z:\\Halvar.exe\\other.exe"));
    EXPECT_FALSE(IsProgramsExecutable(1, u"Z:\\Pennick.exe.bak"));
    EXPECT_FALSE(IsProgramsExecutable(4, u"Halvar.exe"));
}

TEST(CommandMessage, IsTheTagTheRowsWordAndAClosingColon) {
    const char16_t* runs[] = {u"CALISTIR:HALVAR:", u"CALISTIR:PENNICK:", u"CALISTIR:SORVENT:", u"CALISTIR:TAMRISK:"};
    const char16_t* closes[] = {u"KAPAT:HALVAR:", u"KAPAT:PENNICK:", u"KAPAT:SORVENT:", u"KAPAT:TAMRISK:"};
    for (std::size_t row = 0; row < kCompanionCount; ++row) {
        EXPECT_EQ(CommandMessage(CompanionCommand::Run, row), runs[row]);
        EXPECT_EQ(CommandMessage(CompanionCommand::Close, row), closes[row]);
    }
}

TEST(RunStatesOf, OnlyExactlyKirmiziIsNotRunning) {
    using States = std::array<bool, kCompanionCount>;
    const struct {
        std::u16string_view message;
        States running;
    } cases[] = {
        {u"PRGSTAT:KIRMIZI:KIRMIZI:KIRMIZI:KIRMIZI:", {false, false, false, false}},
        {u"PRGSTAT:YESIL:KIRMIZI:YESIL:KIRMIZI:", {true, false, true, false}},
        {u"PRGSTAT:kirmizi: KIRMIZI:KIRMIZI :Kirmizi:", {true, true, true, true}},
        {u"PRGSTAT:KIRMIZI:", {false, true, true, true}},
        {u"PRGSTAT:KIRMIZI:KIRMIZI:KIRMIZI:", {false, false, false, true}},
        {u"PRGSTAT:", {true, true, true, true}},
        {u"PRGSTAT::::KIRMIZI:", {true, true, true, false}},
        // Behind the last colon is no field; fields after the fifth are ignored.
        {u"PRGSTAT:KIRMIZI:KIRMIZI:KIRMIZI:KIRMIZI", {false, false, false, true}},
        {u"PRGSTAT:YESIL:YESIL:YESIL:YESIL:KIRMIZI:", {true, true, true, true}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunStatesOf(c.message), c.running) << Show(c.message);
    }
}

TEST(RowTexts, NameTheProgramAndTheLastReport) {
    EXPECT_EQ(AccessibleNameOf(0, kRunCaption), u"Halvar: Çalıştır/Yeniden Başlat");
    EXPECT_EQ(AccessibleNameOf(2, kCloseCaption), u"Sorvent: Kapat");
    EXPECT_EQ(AccessibleNameOf(3, LampCaption(true)), u"Tamrisk: Çalışıyor");
    EXPECT_EQ(AccessibleNameOf(1, LampCaption(false)), u"Pennick: Çalışmıyor");
    EXPECT_EQ(LastReportText(std::nullopt), u"Henüz rapor yok");
    EXPECT_EQ(LastReportText(ClockTime{14, 3, 22}), u"Son rapor: 14:03:22");
    EXPECT_EQ(LastReportText(ClockTime{0, 0, 5}), u"Son rapor: 00:00:05");
}

} // namespace
