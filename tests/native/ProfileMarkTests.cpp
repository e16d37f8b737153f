// What Windows's profile functions read of a settings file, told from its first bytes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "protocol/ProfileMark.h"

namespace {

using namespace std::string_view_literals;

TEST(ProfileFileStart, TellsFromTheFirstBytesWhatWindowsDoesNotRead) {
    const struct {
        const char* name;
        std::string_view bytes;
        ProfileMark mark;
        std::optional<std::string> unreadSection;
    } cases[] = {
        {"no mark", "[Link]\r\nLinkKey=12345\r\n"sv, ProfileMark::None, std::nullopt},
        {"FF FE", "\xFF\xFE[\0L\0i\0n\0k\0]\0"sv, ProfileMark::Utf16LittleEndian, std::nullopt},
        {"FE FF", "\xFE\xFF\0[\0L\0i\0n\0k\0]"sv, ProfileMark::Utf16BigEndian, std::nullopt},
        {"EF BB BF", "\xEF\xBB\xBF; not\r\n[Link]\r\n"sv, ProfileMark::Utf8, std::nullopt},
        {"EF BB BF before [Link]", "\xEF\xBB\xBF[Link]\r\nLinkKey=12345\r\n[Window]\r\n"sv, ProfileMark::Utf8, "Link"},
        {"EF BB BF before blanks and [Link]", "\xEF\xBB\xBF \t[ Link ]\nLinkKey=1\n"sv, ProfileMark::Utf8, "Link"},
        {"EF BB BF before blank lines",
         "\xEF\xBB\xBF\r\n\r\n[Link]\r\nLinkKey=12345\r\n"sv,
         ProfileMark::Utf8,
         std::nullopt},
        {"EF BB BF alone", "\xEF\xBB\xBF"sv, ProfileMark::Utf8, std::nullopt},
        {"FE FF alone", "\xFE\xFF"sv, ProfileMark::Utf16BigEndian, std::nullopt},
        {"shorter than the UTF-8 mark", "\xEF\xBB"sv, ProfileMark::None, std::nullopt},
        {"shorter than a UTF-16 mark", "\xFE"sv, ProfileMark::None, std::nullopt},
        {"empty", ""sv, ProfileMark::None, std::nullopt},
        {"FF FE FF: the little-endian mark", "\xFF\xFE\xFF"sv, ProfileMark::Utf16LittleEndian, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProfileFileStart start = ReadProfileFileStart(c.bytes);
        EXPECT_EQ(start.mark, c.mark);
        EXPECT_EQ(start.unreadSection, c.unreadSection);
        const bool hidesEverything = c.mark == ProfileMark::Utf16BigEndian;
        EXPECT_EQ(start.Hides(u"Link"), hidesEverything || c.unreadSection == "Link");
        EXPECT_EQ(start.Hides(u"Window"), hidesEverything);
    }
}

// The section asked for is taken as the profile functions take it: blanks around its name left out, ASCII letters
// in either case.
TEST(ProfileFileStart, HidesTheFirstLinesSectionByItsNameAsTheProfileFunctionsCompareIt) {
    const ProfileFileStart link = ReadProfileFileStart("\xEF\xBB\xBF[Link]\r\n");
    EXPECT_TRUE(link.Hides(u"LINK"));
    EXPECT_TRUE(link.Hides(u"link"));
    EXPECT_TRUE(link.Hides(u" Link\t"));
    EXPECT_FALSE(link.Hides(u"Lin"));
    EXPECT_FALSE(link.Hides(u"Links"));
    EXPECT_FALSE(link.Hides(u""));
    const ProfileFileStart turkish = ReadProfileFileStart("\xEF\xBB\xBF[\xC3\x87"
                                                          "al\xC4\xB1\xC5\x9F"
                                                          "ma]\r\n");
    EXPECT_TRUE(turkish.Hides(u"Çalışma"));
    EXPECT_TRUE(turkish.Hides(u"ÇALışMA"));
    EXPECT_FALSE(turkish.Hides(u"Calisma"));
    const ProfileFileStart empty = ReadProfileFileStart("\xEF\xBB\xBF[]\r\n[Link]\r\n");
    EXPECT_TRUE(empty.Hides(u""));
    EXPECT_FALSE(empty.Hides(u"Link"));
}

// The section that a file's first line opens: the one that the profile functions never find behind the UTF-8 mark.
TEST(FirstLineSection, IsTheNameBetweenTheBracketsOfTheFirstLineOnly) {
    const struct {
        std::string_view text;
        std::optional<std::string> section;
    } cases[] = {
        {"[Halvar]\r\nDosyaYolu=C:\\H.exe\r\n", "Halvar"},
        {"[Halvar]", "Halvar"},
        {"  \t[ Kurlar ]  ; not\r\n", "Kurlar"},
        {"\v\f\x1A[Kurlar]\x1A\n", "Kurlar"},
        {"[Mesaj]AutoRun=1\n[Halvar]\n", "Mesaj"},
        {"[Me]saj]\r\n", "Me]saj"},
        {"[Link]\r[Window]\r", "Link"},
        {"[\xC3\x87"
         "al\xC4\xB1\xC5\x9F"
         "ma]\r\n",
         "\xC3\x87"
         "al\xC4\xB1\xC5\x9F"
         "ma"},
        {"[]\r\n[Halvar]\r\n", ""},
        {"[", std::nullopt},
        {"; elle yazilmis not\r\n[Halvar]\r\n", std::nullopt},
        {"DosyaYolu=C:\\H.exe\r\n[Halvar]\r\n", std::nullopt},
        {"\r\n[Halvar]\r\n", std::nullopt},
        {"[Halvar\r\n]\r\n", std::nullopt},
        {"x[Halvar]\r\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FirstLineSection(c.text), c.section) << ::testing::PrintToString(std::string(c.text));
    }
}

} // namespace
