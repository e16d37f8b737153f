#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <string_view>

#include "Kripto/Kripto.h"
#include "link/LinkConfig.h"

namespace {

const LinkSecret kSecret{std::u16string(kDefaultLinkKey), kDefaultLinkSeed};

// More alphabet characters than the step counter has values, so every long text sees it restart at 0.
constexpr std::size_t kPastCounterWrap = 25000;

// The generator written a second way: 64-bit arithmetic, modulo instead of masks, the key and the text
// in one stream. A fold, counter or overflow mistake in the real one shows as a mismatch.
std::u16string ReferenceScramble(std::u16string_view text, std::u16string_view key, std::uint64_t seed) {
    std::uint64_t s = seed;
    std::uint64_t c = 0;
    std::u16string stream = std::u16string(key) + std::u16string(text);
    for (char16_t& x : stream) {
        if (x < 32 || x > 126) {
            continue;
        }
        s = (s % (std::uint64_t{1} << 29)) ^ ((s / (std::uint64_t{1} << 29)) % 2);
        const auto k = static_cast<std::int64_t>(s / 95);
        const std::int64_t p = ((k - (x - 32)) % 95 + 95) % 95;
        const auto y = static_cast<std::uint64_t>(p + 32);
        c = (c + 1) % 20857;
        s = (y ^ x) + 2 * s + c;
        x = static_cast<char16_t>(y);
    }
    return stream.substr(key.size());
}

std::u16string PrintableText(std::size_t length, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> printable(32, 126);
    std::u16string text(length, u' ');
    for (char16_t& unit : text) {
        unit = static_cast<char16_t>(printable(random));
    }
    return text;
}

// Printable text with code units from outside the alphabet mixed in.
std::u16string MixedText(std::size_t length, std::uint32_t seed) {
    static constexpr char16_t kOutside[] = {u'\r', u'\n', u'\0', u'\t', 127, u'\u00A0', u'\u011F', u'\uFFFF'};
    std::u16string text = PrintableText(length, seed);
    std::mt19937 random(seed + 1);
    std::uniform_int_distribution<std::size_t> position(0, length - 1);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kOutside) - 1);
    for (std::size_t i = 0; i < length / 10; ++i) {
        text[position(random)] = kOutside[pick(random)];
    }
    return text;
}

bool AllPrintable(std::u16string_view text) {
    for (const char16_t unit : text) {
        if (unit < 32 || unit > 126) {
            return false;
        }
    }
    return true;
}

bool AllDigits(std::u16string_view text) {
    for (const char16_t unit : text) {
        if (unit < u'0' || unit > u'9') {
            return false;
        }
    }
    return true;
}

TEST(ReduceTo95, GivesTheNonNegativeRemainder) {
    const struct {
        int n, expected;
    } cases[] = {{0, 0}, {94, 94}, {95, 0}, {96, 1}, {-1, 94}, {-94, 1}, {-95, 0}, {5651272, 7}, {5651265, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(ReduceTo95(c.n), c.expected) << "n = " << c.n;
    }
}

TEST(ScrambleText, KnownAnswers) {
    // "AAA" with no key and seed 0 worked by hand: S 0, 32, 97 give k 0, 0, 1.
    const struct {
        std::u16string_view text, key;
        std::uint32_t seed;
        std::u16string_view expected;
    } cases[] = {
        {u"AAA", u"", 0, u"^^_"},
        {u"SET:", u"30727", 2166136261u, u"EM13"},
        {u"123456789SET:", u"30727", 2166136261u, u"gaU>g]K/U%mrM"},
        {u"420000000MAIN:12:", u"30727", 2166136261u, u"d`WAmeT;g<3aa~:^H"},
        {u"Hello, world!", u"12345", 0, u"uwOlD>tsg<S}E"},
        {u"~ ~", u"99999", 0xFFFFFFFFu, u"=X5"},
    };
    for (const auto& c : cases) {
        const LinkSecret secret{std::u16string(c.key), c.seed};
        EXPECT_EQ(ScrambleText(c.text, secret), c.expected) << testing::PrintToString(std::u16string(c.text));
        EXPECT_EQ(ScrambleText(c.expected, secret), c.text) << testing::PrintToString(std::u16string(c.text));
    }
}

TEST(ScrambleText, KnownAnswerAcrossTheCounterRestart) {
    // The alphabet in code order, over and over, past the 20856th character.
    std::u16string text(21000, u' ');
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char16_t>(32 + i % 95);
    }
    const std::u16string scrambled = ScrambleText(text, kSecret);
    EXPECT_EQ(scrambled.substr(20850, 20), u"Z!POHA-f\"Zk'_wKQWe*k");
    EXPECT_EQ(scrambled.substr(scrambled.size() - 12), u"}vhMxgO xlT/");
}

TEST(ScrambleText, MatchesTheReferenceGenerator) {
    const std::u16string text = MixedText(kPastCounterWrap, 7);
    for (const std::uint32_t seed : {0u, 1u, kDefaultLinkSeed, 0x1FFFFFFFu, 0x20000000u, 0xFFFFFFFFu}) {
        const LinkSecret secret{u"30727", seed};
        EXPECT_EQ(ScrambleText(text, secret), ReferenceScramble(text, secret.linkKey, seed)) << "seed " << seed;
    }
}

TEST(ScrambleText, SeedBitsAboveTheTwentyNinthOnlyFlipBitZero) {
    const std::u16string text = PrintableText(200, 3);
    const struct {
        std::uint32_t seed, sameAs;
    } cases[] = {{0x20000001u, 0}, {0xC0000000u, 0}, {0x20000000u, 1}, {0xE0000005u, 4}, {0x7FFFFFFFu, 0x1FFFFFFEu}};
    for (const auto& c : cases) {
        EXPECT_EQ(ScrambleText(text, {u"30727", c.seed}), ScrambleText(text, {u"30727", c.sameAs})) << c.seed;
    }
    EXPECT_NE(ScrambleText(text, {u"30727", 0}), ScrambleText(text, {u"30727", 1}));
}

TEST(ScrambleText, RestoresLongTextsWhenAppliedTwice) {
    for (const std::uint32_t seed : {1u, 2u, 3u}) {
        const std::u16string text =
            seed == 1 ? PrintableText(kPastCounterWrap, seed) : MixedText(kPastCounterWrap, seed);
        const LinkSecret secret{std::u16string(PrintableText(5, seed)), seed * 977u};
        const std::u16string scrambled = ScrambleText(text, secret);
        ASSERT_EQ(scrambled.size(), text.size());
        EXPECT_NE(scrambled, text);
        EXPECT_EQ(ScrambleText(scrambled, secret), text);
    }
}

TEST(ScrambleText, EveryPrintableCharacterMapsToADistinctPrintableOne) {
    std::set<char16_t> seen;
    for (char16_t x = 32; x <= 126; ++x) {
        const std::u16string y = ScrambleText(std::u16string(1, x), kSecret);
        ASSERT_TRUE(AllPrintable(y)) << static_cast<int>(x);
        seen.insert(y[0]);
    }
    EXPECT_EQ(seen.size(), 95u);
}

TEST(ScrambleText, PrintableTextStaysPrintable) {
    for (const std::uint32_t seed : {11u, 12u, 13u}) {
        EXPECT_TRUE(AllPrintable(ScrambleText(PrintableText(kPastCounterWrap, seed), kSecret))) << seed;
    }
}

TEST(ScrambleText, CodeUnitsOutsideTheAlphabetPassThroughAndDoNotCount) {
    const std::u16string plain = u"SERVER:srv:db:";
    const std::u16string outside[] = {u"\r", u"\n", u"\u011F", std::u16string(1, u'\0'), u"\r\n", u"\u00D0\u007F"};
    const std::u16string expected = ScrambleText(plain, kSecret);
    for (const std::u16string& insert : outside) {
        for (const std::size_t at : {std::size_t{0}, std::size_t{6}, plain.size()}) {
            std::u16string text = plain;
            text.insert(at, insert);
            const std::u16string scrambled = ScrambleText(text, kSecret);
            ASSERT_EQ(scrambled.size(), text.size());
            EXPECT_EQ(scrambled.substr(at, insert.size()), insert) << testing::PrintToString(insert) << " at " << at;
            std::u16string without = scrambled;
            without.erase(at, insert.size());
            EXPECT_EQ(without, expected) << testing::PrintToString(insert) << " at " << at;
        }
    }
}

TEST(ScrambleText, KeyCodeUnitsOutsideTheAlphabetDoNotPrime) {
    const std::u16string text = PrintableText(100, 5);
    EXPECT_EQ(ScrambleText(text, {u"3\r07\u011F27", kDefaultLinkSeed}), ScrambleText(text, kSecret));
}

TEST(ScrambleText, AnotherKeyOrSeedGivesAnotherText) {
    const std::u16string text = u"SERVER:srv:db:usr:pwd::::::4.2:118:5000:";
    const std::u16string expected = ScrambleText(text, kSecret);
    EXPECT_NE(ScrambleText(text, {u"30728", kDefaultLinkSeed}), expected);
    EXPECT_NE(ScrambleText(text, {u"72703", kDefaultLinkSeed}), expected);
    EXPECT_NE(ScrambleText(text, {u"30727", kDefaultLinkSeed + 1}), expected);
    EXPECT_NE(ScrambleText(text, {u"", kDefaultLinkSeed}), expected);
}

TEST(ScrambleText, EmptyTextStaysEmpty) { EXPECT_EQ(ScrambleText(u"", kSecret), u""); }

TEST(ScrambleMessage, SaltedSendingsDifferAndBothDescramble) {
    for (const std::u16string_view message : {u"KAPAT:HALVAR:", u"", u"LOGMEMO:a\r\nb\u011F:"}) {
        const std::u16string first = ScrambleMessage(message, kSecret, true);
        const std::u16string second = ScrambleMessage(message, kSecret, true);
        ASSERT_EQ(first.size(), message.size() + 9);
        ASSERT_EQ(second.size(), message.size() + 9);
        EXPECT_NE(first, second);
        EXPECT_TRUE(AllDigits(ScrambleText(first, kSecret).substr(0, 9)));
        EXPECT_EQ(ScrambleMessage(first, kSecret, false), message);
        EXPECT_EQ(ScrambleMessage(second, kSecret, false), message);
    }
}

TEST(ScrambleMessage, TheSaltFeedsTheStateOfTheWholeMessage) {
    const std::u16string message = u"READSETTINGS:";
    const std::u16string a = ScrambleText(SaltFromNumber(1) + message, kSecret);
    const std::u16string b = ScrambleText(SaltFromNumber(2) + message, kSecret);
    EXPECT_NE(a.substr(9), b.substr(9));
}

TEST(ScrambleMessage, DropsTheFirstNineCharactersOfAnIncomingText) {
    const std::u16string incoming = ScrambleText(u"123456789MAIN:3:", kSecret);
    for (std::size_t length = 0; length <= 9; ++length) {
        EXPECT_EQ(ScrambleMessage(incoming.substr(0, length), kSecret, false), u"") << length;
    }
    EXPECT_EQ(ScrambleMessage(incoming.substr(0, 10), kSecret, false), u"M");
    EXPECT_EQ(ScrambleMessage(incoming, kSecret, false), u"MAIN:3:");
}

TEST(Salt, DigitsFirstThenZerosToNineCharacters) {
    const struct {
        std::uint32_t n;
        std::u16string_view expected;
    } cases[] = {
        {42, u"420000000"},
        {0, u"000000000"},
        {999999998, u"999999998"},
        {7, u"700000000"},
        {100000000, u"100000000"},
        {123456789, u"123456789"},
        {10, u"100000000"},
        // Beyond any draw: still nine characters.
        {4294967295u, u"429496729"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SaltFromNumber(c.n), c.expected) << c.n;
    }
}

TEST(Salt, FreshSaltsAreNineDigitsAndDoNotRepeat) {
    std::set<std::u16string> salts;
    for (int i = 0; i < 200; ++i) {
        const std::u16string salt = MakeSalt();
        ASSERT_EQ(salt.size(), 9u);
        ASSERT_TRUE(AllDigits(salt)) << testing::PrintToString(salt);
        salts.insert(salt);
    }
    // A generator reseeded on every call from a coarse clock would hand out the same salt again.
    EXPECT_EQ(salts.size(), 200u);
}

} // namespace
