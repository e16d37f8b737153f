// The console's receive path: letter repair, the dispatch decision, the parse, and the panes' line breaks.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "Kripto/Kripto.h"
#include "link/LinkConfig.h"
#include "link/LinkMessages.h"
#include "FailureText.h"

namespace {

// Checks four functions of the link code against tables of inputs and expected results.
// KarakterDuzelt, ClassifyMessage and ToPaneText get plain text, while ReadInbound gets what
// Datagram scrambles, so its tests are round trips through the library's own ScrambleText and not
// comparisons with stored scrambled text. A reader and a sender agree only when both use kSecret;
// the foreign-key test passes Datagram another secret to break that agreement. KindName and Show
// turn decisions and texts into something a failed row can print. The tests share only constants,
// so they can run in any order.
const LinkSecret kSecret{std::u16string(kDefaultLinkKey), kDefaultLinkSeed};

using harness::Show;

// The dispatch decision by name: a pane message's by its pane.
const char* KindName(const InboundMessage& message) {
    // Neither switch has a default: a value outside the listed ones falls out to "Pane?" or "?",
    // which match no name in the dispatch table, so the row fails instead of passing by chance.
    switch (message.kind) {
    case InboundKind::Ignored: return "Ignored";
    case InboundKind::Server: return "Server";
    case InboundKind::Main: return "Main";
    case InboundKind::Pane:
        switch (message.pane) {
        case PaneName::MainMemo: return "MainMemo";
        case PaneName::PortMemo: return "PortMemo";
        case PaneName::LogMemo: return "LogMemo";
        }
        return "Pane?";
    case InboundKind::PrgStat: return "PrgStat";
    }
    return "?";
}

// As the service sends it: a salt in front, scrambled as one text.
std::u16string Datagram(std::u16string_view message, const LinkSecret& secret = kSecret) {
    // The salt is joined on before scrambling, so it is scrambled along with the message, and a
    // reader must descramble first and drop the salt afterwards.
    return ScrambleText(SaltFromNumber(318) + std::u16string(message), secret);
}

TEST(KarakterDuzelt, RepairsTheSixTurkishLettersOnly) {
    const std::u16string in = u"\u00D0\u00DD\u00DE\u00F0\u00FD\u00FE";
    // The letters pair up by position, three capitals and then their small forms: U+00D0 becomes
    // U+011E, and U+00F0 becomes U+011F.
    EXPECT_EQ(KarakterDuzelt(in), u"\u011E\u0130\u015E\u011F\u0131\u015F");
    // Their code-point neighbours, the repaired letters themselves and ASCII stay as they are.
    const std::u16string untouched =
        u"\u00CF\u00D1\u00DC\u00DF\u00EF\u00F1\u00FC\u00FF\u011E\u0130\u015E\u011F\u0131\u015F\u00C7\u00E7"
        u"SERVER:a:\r\n";
    // As the repaired letters are in this text too, a second repair of the same text must change
    // nothing.
    EXPECT_EQ(KarakterDuzelt(untouched), untouched);
    // Built in parts because a string made from a bare literal would end at the NUL. The letter
    // behind the NUL must still be repaired.
    const std::u16string mixed = std::u16string(u"x\u00D0") + u'\0' + u"y\u00FE";
    EXPECT_EQ(KarakterDuzelt(mixed), std::u16string(u"x\u011E") + u'\0' + u"y\u015F");
}

// A tag counts only at the very start, in capitals and with its colon. A pane's text loses the tag
// and then one last character, whatever that is: "MAINMEMO:abc:" gives "abc", but "MAINMEMO:abc"
// gives "ab". With nothing behind the tag the text is empty.
TEST(ClassifyMessage, DispatchesByTagAndCutsThePanes) {
    // The decisions by name, a pane message's by its pane.
    enum class K { Ignored, Server, Main, MainMemo, PortMemo, LogMemo, PrgStat };
    // kNames is indexed by the value of K, so both must keep the same order, and the spellings
    // must match those KindName returns.
    const auto name = [](K kind) {
        constexpr const char* kNames[] = {"Ignored", "Server", "Main", "MainMemo", "PortMemo", "LogMemo", "PrgStat"};
        return kNames[static_cast<int>(kind)];
    };
    const struct {
        std::u16string_view message;
        K kind;
        std::u16string_view text; // for the pane kinds; the others carry the whole message
    } cases[] = {
        {u"SERVER:srv:db:usr:pwd::::::4.2:118:5000:", K::Server, {}},
        {u"SERVER:", K::Server, {}},
        {u"SERVER", K::Ignored, {}},
        {u"server:srv:", K::Ignored, {}},
        {u" SERVER:srv:", K::Ignored, {}},
        {u"SERVERX:srv:", K::Ignored, {}},
        {u"MAIN:12:", K::Main, {}},
        {u"MAIN:12", K::Main, {}},
        {u"MAIN:", K::Main, {}},
        {u"MAIN:MEMO:x:", K::Main, {}},
        {u"MAIN", K::Ignored, {}},
        {u"Main:12:", K::Ignored, {}},
        {u"MAINMEMO:abc:", K::MainMemo, u"abc"},
        {u"MAINMEMO:abc", K::MainMemo, u"ab"},
        {u"MAINMEMO:", K::MainMemo, u""},
        {u"MAINMEMO:x", K::MainMemo, u""},
        {u"MAINMEMO:xy", K::MainMemo, u"x"},
        {u"MAINMEMO:a:b\r\nc:d\n:", K::MainMemo, u"a:b\r\nc:d\n"},
        {u"MAINMEMO", K::Ignored, {}},
        {u"mainmemo:abc:", K::Ignored, {}},
        {u"PORTMEMO:0.0.0.0:5000\r\n127.0.0.1:44446:", K::PortMemo, u"0.0.0.0:5000\r\n127.0.0.1:44446"},
        {u"PORTMEMO:", K::PortMemo, u""},
        {u"LOGMEMO:line one\r\nline two:", K::LogMemo, u"line one\r\nline two"},
        {u"LOGMEMO:", K::LogMemo, u""},
        {u"LOGMEMO:x", K::LogMemo, u""},
        {u"LOGMEMO:xy", K::LogMemo, u"x"},
        {u"LOGMEMO:\u011Eek:", K::LogMemo, u"\u011Eek"},
        {u" LOGMEMO:abc:", K::Ignored, {}},
        {u"PRGSTAT:KIRMIZI::KIRMIZI:x:", K::PrgStat, {}},
        {u"PRGSTAT:", K::PrgStat, {}},
        {u"PRGSTAT", K::Ignored, {}},
        {u"PRGSTATKIRMIZI:", K::Ignored, {}},
        {u"prgstat:KIRMIZI:", K::Ignored, {}},
        {u"", K::Ignored, {}},
        {u"no colon at all", K::Ignored, {}},
        {u"UNKNOWN:1:", K::Ignored, {}},
    };
    for (const auto& c : cases) {
        const InboundMessage result = ClassifyMessage(c.message);
        EXPECT_STREQ(KindName(result), name(c.kind)) << Show(c.message);
        const bool pane = c.kind == K::MainMemo || c.kind == K::PortMemo || c.kind == K::LogMemo;
        // Three outcomes: a pane carries its cut text, an ignored message carries nothing, and the
        // rest carry the message whole, tag included.
        const std::u16string_view expected = pane ? c.text : c.kind == K::Ignored ? u"" : c.message;
        EXPECT_EQ(result.text, expected) << Show(c.message);
    }
}

// SERVER fields are read by position: five empty fields stand between "pwd" and "4.2" in the first
// row, seven after "db" in the second, where user and password are empty as well. In PRGSTAT only
// KIRMIZI gives false; another word or a missing field gives true, so "KIRMIZI" and one odd letter
// yield false, true, true, true.
TEST(ReadInbound, DescramblesUnsaltsRepairsAndParses) {
    const struct {
        std::u16string_view message;
        ReceivedMessage expected;
    } cases[] = {
        {u"SERVER:srv:db:usr:pwd::::::4.2:118:5000:",
         ServerFields{u"srv", u"db", u"usr", u"pwd", u"4.2", u"118", std::uint16_t{5000}}},
        // A port that is no whole number is none; the other fields are read all the same.
        {u"SERVER:\u00DEube:db::::::::4.2:118:x:", ServerFields{u"\u015Eube", u"db", u"", u"", u"4.2", u"118", {}}},
        {u"MAIN:12:", ConnectionCount{u"12"}},
        {u"MAIN:", ConnectionCount{u""}},
        // U+00D0 is what a Western code page makes of the service's "\u011E"; a true "\u00D0" never gets through.
        {u"MAINMEMO:\u00D0\u00DDstanbul \u00FEube\r\nikinci:",
         PaneUpdate{PaneName::MainMemo, u"\u011E\u0130stanbul \u015Fube\r\nikinci"}},
        {u"PORTMEMO:5000:", PaneUpdate{PaneName::PortMemo, u"5000"}},
        {u"LOGMEMO:ba\u00F0lant\u00FD:", PaneUpdate{PaneName::LogMemo, u"ba\u011Flant\u0131"}},
        {u"LOGMEMO:a\nb:", PaneUpdate{PaneName::LogMemo, u"a\nb"}},
        {u"PRGSTAT:KIRMIZI:\u00D0:", RunStates{{false, true, true, true}}},
        {u"PRGSTAT:YESIL:KIRMIZI:KIRMIZI:YESIL:", RunStates{{true, false, false, true}}},
        {u"server:srv:", std::monostate{}},
    };
    for (const auto& c : cases) {
        const ReceivedMessage result = ReadInbound(Datagram(c.message), kSecret);
        // Comparing the index first prints two numbers on failure, which tells a wrong kind of
        // message from a wrong field within the right kind.
        EXPECT_EQ(result.index(), c.expected.index()) << Show(c.message);
        EXPECT_TRUE(result == c.expected) << Show(c.message);
    }
}

TEST(ReadInbound, IgnoresShortTextsAndForeignKeys) {
    const std::u16string datagram = Datagram(u"MAIN:12:");
    // Every cut from empty to nine characters must come out as no message, without reading past
    // the end of the short text.
    for (std::size_t length = 0; length <= 9; ++length) {
        EXPECT_TRUE(std::holds_alternative<std::monostate>(ReadInbound(datagram.substr(0, length), kSecret))) << length;
    }
    // Each foreign secret changes one half and keeps the other, so the test fails if the key or
    // the seed stops mattering.
    const LinkSecret otherKey{u"30728", kDefaultLinkSeed};
    const LinkSecret otherSeed{std::u16string(kDefaultLinkKey), kDefaultLinkSeed + 1};
    for (const LinkSecret& foreign : {otherKey, otherSeed}) {
        EXPECT_TRUE(std::holds_alternative<std::monostate>(ReadInbound(Datagram(u"MAIN:12:", foreign), kSecret)));
        EXPECT_TRUE(std::holds_alternative<std::monostate>(ReadInbound(Datagram(u"LOGMEMO:abc:", foreign), kSecret)));
    }
}

// A CR directly followed by LF is one break; any other CR or LF is a break of its own. So "\r\r\n"
// gives two breaks, a lone CR and then a pair, and "\n\r" gives two as well. Text already in CR LF
// form stays as it is.
TEST(ToPaneText, MakesEveryLineBreakCrLf) {
    const struct {
        std::u16string_view payload, expected;
    } cases[] = {
        {u"", u""},
        {u"one line: with colon", u"one line: with colon"},
        {u"a\r\nb", u"a\r\nb"},
        {u"a\rb", u"a\r\nb"},
        {u"a\nb", u"a\r\nb"},
        {u"a\n\nb", u"a\r\n\r\nb"},
        {u"a\r\rb", u"a\r\n\r\nb"},
        {u"\n\r", u"\r\n\r\n"},
        {u"\r\r\n", u"\r\n\r\n"},
        {u"end\r", u"end\r\n"},
        {u"\nstart", u"\r\nstart"},
        {u"\u011Fa\r\n\r\nb", u"\u011Fa\r\n\r\nb"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToPaneText(c.payload), c.expected) << Show(c.payload);
    }
}

} // namespace
