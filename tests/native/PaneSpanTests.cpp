// The steps that turn what a pane holds into its new text: applied in order they must give exactly the new text,
// whatever the two texts are, and no step may cut a CR LF or a surrogate pair, which the control would then hold
// apart.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "winui/PaneSpan.h"
#include "FailureText.h"

namespace {

using namespace std::literals;

using harness::Show;

bool SplitsUnit(std::u16string_view text, std::size_t at) {
    if (at == 0 || at >= text.size()) return false;
    return (text[at - 1] == u'\r' && text[at] == u'\n') || (text[at] >= 0xDC00 && text[at] <= 0xDFFF);
}

// Applies the steps to shown as the pane does, checking every cut on the way.
std::u16string Apply(std::u16string_view shown, std::u16string_view text, std::size_t pieceLength) {
    std::u16string held(shown);
    for (const PaneEdit& edit : PaneEdits(shown, text, pieceLength)) {
        EXPECT_LE(edit.from, edit.to);
        EXPECT_LE(edit.to, held.size());
        if (edit.to > held.size()) break;
        EXPECT_FALSE(SplitsUnit(held, edit.from) || SplitsUnit(held, edit.to)) << "cut at " << edit.from;
        held.replace(edit.from, edit.to - edit.from, edit.with);
        EXPECT_FALSE(SplitsUnit(held, edit.from) || SplitsUnit(held, edit.from + edit.with.size()))
            << "cut at " << edit.from;
    }
    return held;
}

std::u16string Paragraph(char16_t tell, std::size_t length) { return tell + std::u16string(length, u'x'); }

TEST(PaneEdits, TurnWhatThePaneHoldsIntoTheNewText) {
    const std::u16string para = Paragraph(u'1', 8000);
    const struct {
        std::u16string shown, text;
    } cases[] = {
        {u"", u""},
        {u"", u"line1\r\nline2"},
        {u"line1\r\nline2", u""},
        {u"line1\r\nabXcd\r\nline3", u"line1\r\nabXcd\r\nline4"},
        {u"first\r\nsame\r\nlast", u"First\r\nsame\r\nlast"},
        {u"first\r\nsame\r\nlast", u"first\r\nsame\r\nLast"},
        {u"ab\r\ncd", u"ab\r\r\ncd"},
        {u"ab\r\ncd", u"ab\rcd"},
        {u"ab\rcd", u"ab\r\ncd"},
        {u"ab\ncd", u"ab\r\ncd"},
        {u"a\r\n", u"a\r\n\r\n"},
        {u"a\r\n\r\n", u"a\r\n"},
        {u"x\U0001F600y", u"x\U0001F601y"},
        {u"x\U0001F600y", u"x\u00E9y"},
        {u"x\xD83Dy", u"x\U0001F600y"},
        {u"ab\0cd\r\nline3"s, u"abXcd\r\nline3"},
        {para, Paragraph(u'2', 8000)},
        {para, para + u"\r\nmore"},
        {para + u"\r\nmore", para},
        {u"short", para},
        {para, u"short"},
    };
    for (const auto& c : cases) {
        for (const std::size_t pieceLength : {std::size_t{256}, std::size_t{1}, std::size_t{3}}) {
            EXPECT_EQ(Apply(c.shown, c.text, pieceLength), c.text)
                << Show(std::u16string_view(c.shown).substr(0, 40)) << " -> "
                << Show(std::u16string_view(c.text).substr(0, 40)) << " in pieces of " << pieceLength;
        }
    }
}

TEST(PaneEdits, ExchangeOnlyTheChangedParagraphInShortPieces) {
    EXPECT_TRUE(PaneEdits(u"same\r\ntext", u"same\r\ntext").empty());

    // A change inside the middle line: the first and last lines are left alone.
    const auto line = PaneEdits(u"one\r\ntwo\r\nthree", u"one\r\ntwice\r\nthree");
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].from, 7u);
    EXPECT_EQ(line[0].to, 8u);
    EXPECT_EQ(line[0].with, u"ice");

    // A new 8000-character paragraph goes in pieces of at most 256 characters of it.
    const std::u16string text = Paragraph(u'2', 8000);
    const auto pieces = PaneEdits(Paragraph(u'1', 8000), text);
    ASSERT_GT(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].from, 0u);
    EXPECT_EQ(pieces[0].to, 8001u);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_LE(pieces[i].with.size(), 256u);
        if (i > 0) {
            EXPECT_EQ(pieces[i].from, pieces[i].to) << "only the first piece replaces";
        }
    }
}

TEST(MemoText, EndsAtTheFirstNul) {
    EXPECT_EQ(MemoText(u"line1\r\nab"), u"line1\r\nab");
    EXPECT_EQ(MemoText(std::u16string_view(u"line1\r\nab\0cd\r\nline3", 19)), u"line1\r\nab");
    EXPECT_EQ(MemoText(std::u16string_view(u"\0x", 2)), u"");
    EXPECT_EQ(MemoText(u""), u"");
}

} // namespace
