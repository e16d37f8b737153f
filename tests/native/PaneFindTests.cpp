// The find dialog's next match from where the operator stands, and a selection kept through a push: the spans are
// checked against the text, so that an off-by-one at either end shows.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "winui/PaneFind.h"

namespace {

using namespace std::literals;

// Runs two pure functions over tables of texts and spans, with no window or control involved.
// FindMatch takes the current selection and a direction and returns the next span to select;
// KeptSelection takes a selection in the old text and returns where it belongs in the new one.
// Spans count UTF-16 units and leave out their end, so {3, 5} covers units 3 and 4, and equal ends
// mean a bare caret.
struct FindCase {
    const char* what;
    std::u16string_view text;
    std::u16string_view word;
    TextSpan selection;
    bool down;
    std::optional<TextSpan> expected; // the selection it makes
};

// Downwards a match must start at or after the selection's end, upwards it must end at or before
// the selection's start. From a caret at 4, inside the match at 3, down therefore gives {6, 8} and
// up gives {0, 2}. When none is left that way, the search goes on from the other end.
TEST(FindMatch, GoesFromTheSelectionAndRoundAgain) {
    // "ab ab ab": matches at 0, 3 and 6.
    constexpr std::u16string_view text = u"ab ab ab";
    const FindCase cases[] = {
        {"down from the start", text, u"ab", {0, 0}, true, TextSpan{0, 2}},
        {"down past the selected match", text, u"ab", {0, 2}, true, TextSpan{3, 5}},
        {"down from a caret inside a match", text, u"ab", {4, 4}, true, TextSpan{6, 8}},
        {"down from the last match goes round", text, u"ab", {6, 8}, true, TextSpan{0, 2}},
        {"up from the last match", text, u"ab", {6, 8}, false, TextSpan{3, 5}},
        {"up from a caret inside a match", text, u"ab", {4, 4}, false, TextSpan{0, 2}},
        {"up from the first match goes round", text, u"ab", {0, 2}, false, TextSpan{6, 8}},
        {"up from the end", text, u"ab", {8, 8}, false, TextSpan{6, 8}},
        {"the only match, selected, is found again", u"x ab y", u"ab", {2, 4}, true, TextSpan{2, 4}},
        {"the only match, selected, upwards", u"x ab y", u"ab", {2, 4}, false, TextSpan{2, 4}},
        {"overlapping matches go one character on", u"aaaa", u"aa", {0, 2}, true, TextSpan{2, 4}},
        {"a match across a line break", u"a\r\nb", u"\r\nb", {0, 0}, true, TextSpan{1, 4}},
        {"not there", text, u"abc", {0, 0}, true, std::nullopt},
        {"an empty word", text, u"", {0, 0}, true, std::nullopt},
        {"a word longer than the text", u"ab", u"abab", {0, 0}, false, std::nullopt},
        {"an empty text", u"", u"a", {0, 0}, false, std::nullopt},
        {"a selection past the text's end", u"ab", u"ab", {9, 9}, true, TextSpan{0, 2}},
        {"upwards from past the text's end", u"ab", u"ab", {9, 9}, false, TextSpan{0, 2}},
    };
    for (const FindCase& c : cases) {
        const auto found = FindMatch(c.text, c.word, c.selection, c.down);
        // ASSERT leaves the test on a mismatch, so below here both optionals are filled or both
        // are empty, and neither is read while empty.
        ASSERT_EQ(found.has_value(), c.expected.has_value()) << c.what;
        if (!found) continue;
        EXPECT_EQ(found->from, c.expected->from) << c.what;
        EXPECT_EQ(found->to, c.expected->to) << c.what;
    }
}

struct KeepCase {
    const char* what;
    std::u16string_view shown;
    std::u16string_view text;
    TextSpan selection;
    TextSpan expected;
};

// A selection behind the change moves by the difference in length: "zero\r\n" in front adds 6, so
// {5, 8} becomes {11, 14}. One before the change stays put. One that the change touches shrinks to
// a caret where the texts first differ, as {0, 11} becomes {4, 4}.
TEST(KeptSelection, StaysWithItsCharactersOrGoes) {
    const KeepCase cases[] = {
        {"lines added at the end", u"one\r\ntwo", u"one\r\ntwo\r\nthree", {0, 3}, TextSpan{0, 3}},
        {"lines added at the top", u"one\r\ntwo", u"zero\r\none\r\ntwo", {5, 8}, TextSpan{11, 14}},
        {"the first line dropped", u"one\r\ntwo\r\nsix", u"two\r\nsix", {10, 13}, TextSpan{5, 8}},
        {"the change inside the selection", u"one two six", u"one TWO six", {0, 11}, TextSpan{4, 4}},
        {"the change just after the selection", u"one two", u"one twx", {0, 6}, TextSpan{0, 6}},
        {"the change just before the selection", u"xne two", u"one two", {1, 7}, TextSpan{1, 7}},
        {"the selected text gone", u"one two", u"one", {4, 7}, TextSpan{3, 3}},
        {"the same text", u"abc", u"abc", {1, 2}, TextSpan{1, 2}},
        {"everything new", u"abc", u"xyz", {0, 3}, TextSpan{0, 0}},
        {"a repeated line added: the selection keeps its place",
         u"ab\r\nab",
         u"ab\r\nab\r\nab",
         {4, 6},
         TextSpan{4, 6}},
    };
    for (const KeepCase& c : cases) {
        const TextSpan kept = KeptSelection(c.shown, c.text, c.selection);
        EXPECT_EQ(kept.from, c.expected.from) << c.what;
        EXPECT_EQ(kept.to, c.expected.to) << c.what;
        // What it still selects are the characters it selected.
        if (kept.from == kept.to) continue;
        // Compares the characters themselves, so a wrong span written into the table is caught
        // too.
        EXPECT_EQ(c.text.substr(kept.from, kept.to - kept.from),
                  c.shown.substr(c.selection.from, c.selection.to - c.selection.from))
            << c.what;
    }
}

} // namespace
