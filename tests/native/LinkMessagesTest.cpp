/*
 * Checks the path of a message from the service: a scrambled datagram is descrambled, freed of its
 * salt, has its Turkish letters repaired and is sorted by its tag. The steps are tested singly as
 * well as together through ReadInbound. A SERVER message is then split into fields by position,
 * with GetField's rules deciding what counts as a field, and the text for a pane gets uniform line
 * breaks. The tests share one constant secret and otherwise keep no state.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Kripto/Kripto.h"
#include "link/LinkConfig.h"
#include "link/LinkMessages.h"

namespace {

// The secret that both ends share in these tests. A datagram made with another one has to end up
// as Ignored.
const LinkSecret kSecret{std::u16string(kDefaultLinkKey), kDefaultLinkSeed};

std::string Show(std::u16string_view text) { return testing::PrintToString(std::u16string(text)); }

// Lets a failed comparison print a name instead of a number. There is no default label, so a
// compiler that warns about unhandled enumerators can point here when a kind is added; the "?" is
// for values outside the enumeration.
const char* KindName(InboundKind kind) {
    switch (kind) {
    case InboundKind::Ignored: return "Ignored";
    case InboundKind::Server: return "Server";
    case InboundKind::Main: return "Main";
    case InboundKind::MainMemo: return "MainMemo";
    case InboundKind::PortMemo: return "PortMemo";
    case InboundKind::LogMemo: return "LogMemo";
    case InboundKind::PrgStat: return "PrgStat";
    }
    return "?";
}

// As the service sends it: a salt in front, scrambled as one text.
std::u16string Datagram(std::u16string_view message, const LinkSecret& secret = kSecret) {
    // The salt goes in front before scrambling, so it is scrambled along with the message.
    // ReadInbound has to undo this in reverse: descramble first, then drop the salt.
    return ScrambleText(SaltFromNumber(318) + std::u16string(message), secret);
}

// Fields count from 1, and a field exists just when a colon closes it: "MAIN:12" has a first field
// but no second. An empty field and one that is not there both read as empty, so a caller cannot
// tell them apart. The extreme values of n make sure that counting neither overflows nor runs past
// the end.
TEST(GetField, TakesTheTextBetweenTheColons) {
    const struct {
        std::u16string_view message;
        int n;
        std::u16string_view expected;
    } cases[] = {
        {u"SERVER:srv:db:", 1, u"SERVER"},
        {u"SERVER:srv:db:", 2, u"srv"},
        {u"SERVER:srv:db:", 3, u"db"},
        {u"SERVER:srv:db:", 4, u""},
        {u"A::B:", 2, u""},
        {u"A::B:", 3, u"B"},
        {u":x:", 1, u""},
        {u":x:", 2, u"x"},
        {u"no colon at all", 1, u""},
        {u"MAIN:12", 1, u"MAIN"},
        {u"MAIN:12", 2, u""},
        {u"a:b:c", 3, u""},
        {u"A:B:", 0, u""},
        {u"A:B:", -1, u""},
        {u"A:B:", INT_MIN, u""},
        {u"A:B:", INT_MAX, u""},
        {u"", 1, u""},
        {u"TAG:two\r\nlines:", 2, u"two\r\nlines"},
        {u"TAG: padded :", 2, u" padded "},
        {u"PRGSTAT:KIRMIZI:a:b:c:extra:", 6, u"extra"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetField(c.message, c.n), c.expected) << Show(c.message) << " field " << c.n;
    }
}

// These six code points are where the Western and Turkish Windows code pages differ among the
// letters. Letters such as Ç and Ü are the same in both and must not be touched. Repairing an
// already repaired text changes nothing.
TEST(KarakterDuzelt, RepairsTheSixTurkishLettersOnly) {
    const std::u16string in = u"\u00D0\u00DD\u00DE\u00F0\u00FD\u00FE";
    EXPECT_EQ(KarakterDuzelt(in), u"\u011E\u0130\u015E\u011F\u0131\u015F");
    // Their code-point neighbours, the repaired letters themselves and ASCII stay as they are.
    const std::u16string untouched =
        u"\u00CF\u00D1\u00DC\u00DF\u00EF\u00F1\u00FC\u00FF\u011E\u0130\u015E\u011F\u0131\u015F\u00C7\u00E7"
        u"SERVER:a:\r\n";
    EXPECT_EQ(KarakterDuzelt(untouched), untouched);
    // The null is appended as a character, since a literal would end at it. It checks that the
    // repair goes by length and reaches the letter behind the null.
    const std::u16string mixed = std::u16string(u"x\u00D0") + u'\0' + u"y\u00FE";
    EXPECT_EQ(KarakterDuzelt(mixed), std::u16string(u"x\u011E") + u'\0' + u"y\u015F");
}

// A tag counts when it stands at the very start, in capitals, with its colon. A pane's text is
// what follows the tag less the last character, whatever that is: "MAINMEMO:abc" gives "ab".
// Colons inside the text are therefore kept, which splitting by fields would not do, and a text of
// one character or none gives an empty pane.
TEST(ClassifyMessage, DispatchesByTagAndCutsThePanes) {
    using K = InboundKind;
    const struct {
        std::u16string_view message;
        InboundKind kind;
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
        EXPECT_STREQ(KindName(result.kind), KindName(c.kind)) << Show(c.message);
        const bool pane = c.kind == K::MainMemo || c.kind == K::PortMemo || c.kind == K::LogMemo;
        // Three expectations in one: the cut text for a pane, nothing for an ignored message, and
        // the whole message for the rest, whose fields are read later by position.
        const std::u16string_view expected = pane ? c.text : c.kind == K::Ignored ? u"" : c.message;
        EXPECT_EQ(result.text, expected) << Show(c.message);
    }
}

// Runs the entire path on datagrams made by Datagram. The repair must reach whole messages as well
// as panes, as the PRGSTAT row shows with its field turning from U+00D0 to U+011E.
TEST(ReadInbound, DescramblesUnsaltsRepairsAndClassifies) {
    const struct {
        std::u16string_view message;
        InboundKind kind;
        std::u16string_view text;
    } cases[] = {
        {u"SERVER:srv:db:usr:pwd::::::4.2:118:5000:", InboundKind::Server, u"SERVER:srv:db:usr:pwd::::::4.2:118:5000:"},
        {u"MAIN:12:", InboundKind::Main, u"MAIN:12:"},
        // U+00D0 is what a Western code page makes of the service's "Ğ"; a true "Ð" never gets through.
        {u"MAINMEMO:\u00D0\u00DDstanbul \u00FEube\r\nikinci:",
         InboundKind::MainMemo,
         u"\u011E\u0130stanbul \u015Fube\r\nikinci"},
        {u"PORTMEMO:5000:", InboundKind::PortMemo, u"5000"},
        {u"LOGMEMO:ba\u00F0lant\u00FD:", InboundKind::LogMemo, u"ba\u011Flant\u0131"},
        {u"PRGSTAT:KIRMIZI:\u00D0:", InboundKind::PrgStat, u"PRGSTAT:KIRMIZI:\u011E:"},
        {u"server:srv:", InboundKind::Ignored, u""},
    };
    for (const auto& c : cases) {
        const InboundMessage result = ReadInbound(Datagram(c.message), kSecret);
        EXPECT_STREQ(KindName(result.kind), KindName(c.kind)) << Show(c.message);
        EXPECT_EQ(result.text, c.text) << Show(c.message);
    }
}

// A datagram that cannot be read is no error but an Ignored message with empty text. The loop cuts
// a good one to every length from 0 to 9 to show that removing the salt copes with too little
// text.
TEST(ReadInbound, IgnoresShortTextsAndForeignKeys) {
    const std::u16string datagram = Datagram(u"MAIN:12:");
    for (std::size_t length = 0; length <= 9; ++length) {
        const InboundMessage result = ReadInbound(datagram.substr(0, length), kSecret);
        EXPECT_EQ(result.kind, InboundKind::Ignored) << length;
        EXPECT_EQ(result.text, u"") << length;
    }
    const LinkSecret otherKey{u"30728", kDefaultLinkSeed};
    const LinkSecret otherSeed{std::u16string(kDefaultLinkKey), kDefaultLinkSeed + 1};
    // One secret differs in the key alone and the other in the seed alone, so each part is shown
    // to matter by itself. A tagged message and a pane message are both tried.
    for (const LinkSecret& foreign : {otherKey, otherSeed}) {
        EXPECT_EQ(ReadInbound(Datagram(u"MAIN:12:", foreign), kSecret).kind, InboundKind::Ignored);
        EXPECT_EQ(ReadInbound(Datagram(u"LOGMEMO:abc:", foreign), kSecret).kind, InboundKind::Ignored);
    }
}

// The limit is on the value, not the number of digits: a long run of zeros before 42 is fine,
// while 2147483648 is one too many. Its negative still fits, so the sign has to be considered in
// the range check.
TEST(StrToInt32, AcceptsOnlyAWholeSignedDecimal) {
    const struct {
        std::u16string_view text;
        std::optional<std::int32_t> expected;
    } cases[] = {
        {u"5000", 5000},
        {u"0", 0},
        {u"-1", -1},
        {u"+7", 7},
        {u"007", 7},
        {u"-0", 0},
        {u"2147483647", INT32_MAX},
        {u"-2147483648", INT32_MIN},
        {u"00000000000000000000042", 42},
        {u"2147483648", std::nullopt},
        {u"-2147483649", std::nullopt},
        {u"99999999999999999999", std::nullopt},
        {u"", std::nullopt},
        {u"+", std::nullopt},
        {u"-", std::nullopt},
        {u"abc", std::nullopt},
        {u"12a", std::nullopt},
        {u" 12", std::nullopt},
        {u"12 ", std::nullopt},
        {u"1 2", std::nullopt},
        {u"--1", std::nullopt},
        {u"+-1", std::nullopt},
        {u"0x10", std::nullopt},
        {u"$10", std::nullopt},
        {u"1.0", std::nullopt},
        {u"\uFF11\uFF12", std::nullopt}, // full-width digits
        {u"\u0663", std::nullopt},       // an Arabic-Indic digit
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StrToInt32(c.text), c.expected) << Show(c.text);
    }
}

// Fields go by position: uyarlama is the 11th, build the 12th and the port the 13th. In the first
// message the colon in the password puts 9, 10 and "4.2" in those places, and as "4.2" is no whole
// number, there is no port. Spaces around a name are kept.
TEST(ParseServer, TakesTheSettingsVersionAndPort) {
    const ServerFields fields = ParseServer(u"SERVER:srv\\SQL: db :usr:p:w::6:7:8:9:10:4.2:118:5000:");
    // "p:w" cannot be one field: the colon closes it, and every later field moves up by one.
    EXPECT_EQ(fields.sunucuAdi, u"srv\\SQL");
    EXPECT_EQ(fields.databaseAdi, u" db ");
    EXPECT_EQ(fields.kullaniciAdi, u"usr");
    EXPECT_EQ(fields.sifre, u"p");
    EXPECT_EQ(fields.uyarlama, u"9");
    EXPECT_EQ(fields.build, u"10");
    EXPECT_EQ(fields.plPort, std::nullopt);

    const ServerFields full = ParseServer(u"SERVER:srv:db:usr:pwd:6:7:8:9:10:4.2:118:5000:");
    EXPECT_EQ(full.sunucuAdi, u"srv");
    EXPECT_EQ(full.databaseAdi, u"db");
    EXPECT_EQ(full.kullaniciAdi, u"usr");
    EXPECT_EQ(full.sifre, u"pwd");
    EXPECT_EQ(full.uyarlama, u"4.2");
    EXPECT_EQ(full.build, u"118");
    EXPECT_EQ(full.plPort, std::optional<std::uint16_t>(5000));
}

// The text is first read as a signed 32-bit number and then cut to 16 bits: 70000 - 65536 = 4464,
// and -1 becomes 65535. What does not fit in 32 bits gives no port at all, which is different from
// port 0.
TEST(ParseServer, KeepsTheLowSixteenBitsOfThePort) {
    const struct {
        std::u16string_view port;
        std::optional<std::uint16_t> expected;
    } cases[] = {
        {u"5000", 5000},
        {u"0", 0},
        {u"65535", 65535},
        {u"65536", 0},
        {u"70000", 4464},
        {u"-1", 65535},
        {u"2147483647", 65535},
        {u"-2147483648", 0},
        {u"", std::nullopt},
        {u"abc", std::nullopt},
        {u"12a", std::nullopt},
        {u"99999999999", std::nullopt},
        {u" 5000", std::nullopt},
    };
    for (const auto& c : cases) {
        // Of the six colons after pwd, the first closes it and the others close five empty fields,
        // which brings 4.2 to the 11th place.
        const std::u16string message = u"SERVER:srv:db:usr:pwd::::::4.2:118:" + std::u16string(c.port) + u":";
        EXPECT_EQ(ParseServer(message).plPort, c.expected) << Show(c.port);
    }
}

// A short message is not refused: the text fields it lacks are empty, and the port is nullopt
// because empty text is no number.
TEST(ParseServer, MissingFieldsReadAsEmpty) {
    const ServerFields shortMessage = ParseServer(u"SERVER:srv:db:");
    EXPECT_EQ(shortMessage.sunucuAdi, u"srv");
    EXPECT_EQ(shortMessage.databaseAdi, u"db");
    EXPECT_EQ(shortMessage.kullaniciAdi, u"");
    EXPECT_EQ(shortMessage.sifre, u"");
    EXPECT_EQ(shortMessage.uyarlama, u"");
    EXPECT_EQ(shortMessage.build, u"");
    EXPECT_EQ(shortMessage.plPort, std::nullopt);
    // A port behind the last colon belongs to no field.
    EXPECT_EQ(ParseServer(u"SERVER:srv:db:usr:pwd::::::4.2:118:5000").plPort, std::nullopt);
}

// CRLF counts as one break and is left alone, while a lone CR or LF becomes CRLF. Order matters:
// "\n\r" is two breaks, and in "\r\r\n" the first CR stands alone and the rest is a pair, so that
// is two as well.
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
