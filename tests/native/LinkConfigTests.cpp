/*
 * Checks how the link's key and seed are read from text. A key is accepted or refused as a whole,
 * while a seed is parsed into 32 bits, and a refused seed is then put to a second function that
 * says why. The three work on the text alone and share no state, so each table row stands by
 * itself.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "link/LinkConfig.h"
#include "FailureText.h"

namespace {

using harness::Show;

// The digits must be ASCII: a full-width 3 is refused, as are "/" and ":", the neighbours of 0 and
// 9. The row with a null character has five digits but six characters, and needs its explicit
// length to keep what follows the null.
TEST(IsValidLinkKey, WantsExactlyFiveDecimalDigits) {
    const struct {
        std::u16string_view text;
        bool valid;
    } cases[] = {
        {kDefaultLinkKey, true},
        {u"00000", true},
        {u"99999", true},
        {u"3072", false},
        {u"307270", false},
        {u"", false},
        {u"3072a", false},
        {u" 3072", false},
        {u"3072 ", false},
        {u"-3072", false},
        {u"+3072", false},
        {u"\uFF130727", false},
        {std::u16string_view(u"30\u0000727", 6), false},
        {u"3/727", false},
        {u"3:727", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidLinkKey(c.text), c.valid) << Show(c.text);
    }
}

// Leading zeros are free in decimal but count in hexadecimal, where eight digits are the limit:
// 00042 is 42, yet 0x000000001 is refused although its value is 1.
TEST(ParseLinkSeed, ReadsDecimalOrHexadecimal) {
    const struct {
        std::u16string_view text;
        std::optional<std::uint32_t> expected;
    } cases[] = {
        {u"0", 0u},
        {u"2166136261", kDefaultLinkSeed},
        {u"4294967295", 0xFFFFFFFFu},
        {u"00042", 42u},
        {u"0x0", 0u},
        {u"0x811C9DC5", kDefaultLinkSeed},
        {u"0X811c9dc5", kDefaultLinkSeed},
        {u"0xFFFFFFFF", 0xFFFFFFFFu},
        {u"0x00000001", 1u},
        {u"4294967296", std::nullopt},
        {u"99999999999999999999999", std::nullopt},
        {u"0x123456789", std::nullopt},
        {u"0x000000001", std::nullopt},
        {u"0x", std::nullopt},
        {u"0X", std::nullopt},
        {u"0xG", std::nullopt},
        {u"0x-1", std::nullopt},
        {u"0x 1", std::nullopt},
        {u"x10", std::nullopt},
        {u"00x10", std::nullopt},
        {u"", std::nullopt},
        {u"-1", std::nullopt},
        {u"+1", std::nullopt},
        {u" 1", std::nullopt},
        {u"1 ", std::nullopt},
        {u"1e3", std::nullopt},
        {u"12345678a", std::nullopt},
        {u"\uFF11", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseLinkSeed(c.text), c.expected) << Show(c.text);
    }
}

// TooLarge is for well-formed numbers beyond 32 bits. 0x000000001 has too many digits but a small
// value, and a minus sign rules out a number of any size, so both are NotANumber.
TEST(LinkSeedFault, TellsASeedTooLargeFromNoNumber) {
    const struct {
        std::u16string_view text;
        NumberFault fault;
    } cases[] = {
        {u"4294967296", NumberFault::TooLarge},
        {u"99999999999999999999999", NumberFault::TooLarge},
        {u"0x123456789", NumberFault::TooLarge},
        {u"0XFFFFFFFFF", NumberFault::TooLarge},
        {u"0x000000001", NumberFault::NotANumber},
        {u"-1", NumberFault::NotANumber},
        {u"-99999999999", NumberFault::NotANumber},
        {u"0x", NumberFault::NotANumber},
        {u"0x12G4", NumberFault::NotANumber},
        {u"$FFFFFFFFF", NumberFault::NotANumber},
        {u"", NumberFault::NotANumber},
    };
    for (const auto& c : cases) {
        // The fault is asked for just where parsing has failed, so each row first proves that it
        // does.
        EXPECT_FALSE(ParseLinkSeed(c.text)) << Show(c.text);
        EXPECT_EQ(LinkSeedFault(c.text), c.fault) << Show(c.text);
    }
}

} // namespace
