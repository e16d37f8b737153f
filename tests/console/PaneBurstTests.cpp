// Pane pushes as a busy service sends them: bursts faster than a pane can be set, and texts that are costly to
// wrap. What the operator must see: each pane ends with the newest text of its kind, where they had scrolled to
// stays in view, a repeated text leaves the pane alone, and the window answers all the while.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConsoleSession.h"
#include "base/WideText.h"
#include "link/LinkMessages.h"

namespace console_test {
namespace {

using namespace harness;
using namespace std::literals;

struct PaneKind {
    const wchar_t* pane;
    int tab;
    const char16_t* tag;
};
constexpr PaneKind kPanes[] = {{L"Memo1", 0, u"MAINMEMO:"}, {L"Memo3", 1, u"PORTMEMO:"}, {L"MemoLog", 2, u"LOGMEMO:"}};

std::u16string Number(int n) { return FromWide(std::to_wstring(n)); }

// count lines "<word> <n>" joined by CR LF.
std::u16string Lines(std::u16string_view word, int count) {
    std::u16string text;
    for (int i = 1; i <= count; ++i) {
        text += std::u16string(word) + u" " + Number(i);
        if (i < count) {
            text += u"\r\n";
        }
    }
    return text;
}

// One paragraph of about 8000 characters without a line break, the shape that the pane wraps most slowly; tell
// says which one it is, at its start so that the whole paragraph must be wrapped again.
std::u16string Paragraph(int tell) { return Number(tell) + u" " + std::u16string(7900, u'x') + Number(tell); }

class PaneBursts : public SharedConsoleTest<PaneBursts> {
protected:
    // The window answers a message within harness::kMessageTimeout.
    static bool Answers() { return SendWithTimeout(Main(), WM_NULL).has_value(); }

    // Every push sent before has been shown once this returns true: the panes are set together, in the order of
    // their pushes, so a fresh text in the listening-ports pane comes last.
    static bool SyncThroughMemo3() {
        static int syncs = 0;
        const std::u16string token = u"pane sync " + Number(++syncs);
        Service().Send(u"PORTMEMO:" + token + u":");
        return Session().WaitForText(L"Memo3", AsWide(token));
    }
};

// A multi-line EDIT of this process, as the console's panes are made; it tells what such a memo holds when a
// payload's pane text is set whole by WM_SETTEXT: the platform's own answer.
class ReferenceMemo {
public:
    ReferenceMemo()
        : memo_(CreateWindowExW(0, L"EDIT", L"", WS_POPUP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY,
                                0, 0, 400, 300, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr)) {
        SendMessageW(memo_, EM_SETLIMITTEXT, 0, 0);
    }
    ~ReferenceMemo() { DestroyWindow(memo_); }
    ReferenceMemo(const ReferenceMemo&) = delete;
    ReferenceMemo& operator=(const ReferenceMemo&) = delete;

    std::wstring ShownWhole(std::u16string_view payload) const {
        SetWindowTextW(memo_, AsWide(ToPaneText(payload)).c_str());
        return TextOf(memo_);
    }

private:
    HWND memo_;
};

TEST_F(PaneBursts, EveryPushShowsWhatSettingItsTextWholeShowsWhateverCameBefore) {
    const std::u16string para = Paragraph(1);
    std::u16string paraChanged = para;
    paraChanged[4000] = u'Y';
    std::u16string paraWithNul = Paragraph(2);
    paraWithNul[3000] = u'\0';
    std::u16string paraNulMended = paraWithNul;
    paraNulMended[3000] = u'Z';
    // The link carries text in the system's ANSI code page, so a surrogate pair never reaches a pane through it;
    // the native tests and the fuzzer of the span computation take pairs.
    const struct {
        const char* what;
        std::vector<std::u16string> pushes;
    } sequences[] = {
        {"a NUL, then the text mended, then its last line changed",
         {u"line1\r\nab\0cd\r\nline3"s, u"line1\r\nabXcd\r\nline3", u"line1\r\nabXcd\r\nline4"}},
        {"a NUL first and last", {u"\0hidden"s, u"shown", u"shown\0"s, u"shown\0more"s, u"shown more"}},
        {"lone CRs", {u"one\rtwo", u"one\rtwo\rthree", u"one\rtWo\rthree\r", u"one\r\rthree"}},
        {"lone LFs", {u"one\ntwo", u"one\nTwo\n", u"one\n\ntwo", u"\none"}},
        {"a CR LF split across the change",
         {u"ab\r\ncd", u"ab\rX\ncd", u"ab\r\r\ncd", u"ab\r", u"ab\r\n", u"ab\r\ny", u"ab\ny\r"}},
        {"shrinking to empty and growing again", {u"three\r\nlines\r\nhere", u"", u"back", u"", u"x"}},
        {"a change in the first and in the last line",
         {Lines(u"row", 30), u"ROW 1" + Lines(u"row", 30).substr(5), Lines(u"row", 29) + u"\r\nrow 30!",
          Lines(u"row", 29)}},
        {"8 KB paragraphs", {para, paraChanged, paraWithNul, paraNulMended, para + u"\r\nline", u"short", para}},
    };
    const ReferenceMemo reference;
    HWND tabs = Control(L"PageControl1");
    ASSERT_NE(tabs, nullptr);
    // The log pane in front, painted as it changes; the client pane behind the tab "Otomatik Başlatma".
    const struct {
        const PaneKind& kind;
        int tabInFront;
    } panes[] = {{kPanes[2], 2}, {kPanes[0], 3}};
    for (const auto& [kind, tabInFront] : panes) {
        ASSERT_TRUE(SelectTabByKeys(tabs, tabInFront));
        for (const auto& sequence : sequences) {
            for (std::size_t i = 0; i < sequence.pushes.size(); ++i) {
                Service().Send(kind.tag + sequence.pushes[i] + u":");
                ASSERT_TRUE(SyncThroughMemo3());
                const std::wstring shown = Session().Text(kind.pane);
                const std::wstring whole = reference.ShownWhole(sequence.pushes[i]);
                EXPECT_TRUE(shown == whole) << Printable(kind.pane) << ", " << sequence.what << ", push " << i + 1
                                            << " shows " << Printable(shown.substr(0, 80)) << " (" << shown.size()
                                            << " characters), not " << Printable(whole.substr(0, 80)) << " ("
                                            << whole.size() << ")";
            }
        }
    }
    EXPECT_TRUE(SelectTabByKeys(tabs, 0));
}

// A pane takes a new paragraph in steps, answering between them; a push of the same pane meanwhile is the text
// it goes on to, from what it holds by then. Either way it ends with what setting that text whole shows, drawn
// again, and a pane whose tab went out of sight meanwhile stays out of sight until its tab is back.
TEST_F(PaneBursts, APushWhileAParagraphIsExchangedEndsWithThatPushShownWhole) {
    const std::u16string before = Lines(u"before", 3);
    const std::u16string para = Paragraph(7);
    const struct {
        const char* what;
        std::u16string then;
    } cases[] = {
        {"a short line", u"short"},
        {"another paragraph", Paragraph(8)},
        {"the paragraph with its end changed", para.substr(0, 6000) + u" changed end"},
        {"the paragraph and lines after it", para + u"\r\n" + Lines(u"after", 5)},
        {"the text shown before", before},
        {"the same paragraph", para},
    };
    const ReferenceMemo reference;
    HWND tabs = Control(L"PageControl1");
    ASSERT_NE(tabs, nullptr);
    // The log pane with its tab in front all the while; the client pane's tab left for another meanwhile.
    const struct {
        const PaneKind& kind;
        int tabMeanwhile;
    } panes[] = {{kPanes[2], 2}, {kPanes[0], 3}};
    for (const auto& [kind, tabMeanwhile] : panes) {
        HWND pane = Control(kind.pane);
        ASSERT_NE(pane, nullptr);
        for (const auto& c : cases) {
            ASSERT_TRUE(SelectTabByKeys(tabs, kind.tab));
            Service().Send(kind.tag + before + u":");
            ASSERT_TRUE(Session().WaitForText(kind.pane, AsWide(before)));
            Service().Send(kind.tag + para + u":");
            // The next push comes as soon as the pane has begun to take the paragraph.
            const wchar_t* const name = kind.pane;
            ASSERT_TRUE(WaitUntil([&] { return Session().Text(name) != AsWide(before); }, kPatience, 1ms));
            if (tabMeanwhile != kind.tab) {
                ASSERT_TRUE(SelectTabByKeys(tabs, tabMeanwhile));
            }
            Service().Send(kind.tag + c.then + u":");
            ASSERT_TRUE(SyncThroughMemo3());
            const std::wstring shown = Session().Text(kind.pane);
            const std::wstring whole = reference.ShownWhole(c.then);
            EXPECT_TRUE(shown == whole) << Printable(kind.pane) << ", then " << c.what << ": shows "
                                        << Printable(shown.substr(0, 80)) << " (" << shown.size()
                                        << " characters), not " << Printable(whole.substr(0, 80)) << " ("
                                        << whole.size() << ")";
            EXPECT_EQ(IsWindowVisible(pane) != FALSE, tabMeanwhile == kind.tab)
                << Printable(kind.pane) << ", then " << c.what;
            ASSERT_TRUE(SelectTabByKeys(tabs, kind.tab));
            EXPECT_TRUE(IsWindowVisible(pane)) << Printable(kind.pane) << ", then " << c.what;
        }
    }
    EXPECT_TRUE(SelectTabByKeys(tabs, 0));
}

TEST_F(PaneBursts, ABurstAcrossThePanesEndsWithTheNewestTextOfEachShown) {
    // Small enough that the host's socket queue holds it all while the console is busy: nothing is dropped.
    constexpr int kPushes = 120;
    std::u16string last[3];
    for (int i = 0; i < kPushes; ++i) {
        const PaneKind& kind = kPanes[i % 3];
        last[i % 3] = Lines(kind.tag + Number(i), 1 + i % 7);
        Service().Send(kind.tag + last[i % 3] + u":");
    }
    EXPECT_TRUE(Answers()) << "the window did not answer during the burst";
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(Session().WaitForText(kPanes[k].pane, AsWide(last[k])))
            << Printable(kPanes[k].pane) << " shows " << Printable(Session().Text(kPanes[k].pane));
    }
    // MAIN is shown as it comes, whatever the panes still have to do.
    Service().Send(u"MAIN:after burst:");
    EXPECT_TRUE(Session().WaitForText(L"Edit1", L"after burst"));
}

TEST_F(PaneBursts, LongParagraphsPushedFasterThanTheyWrapEndWithTheNewestShown) {
    HWND tabs = Control(L"PageControl1");
    ASSERT_NE(tabs, nullptr);
    ASSERT_TRUE(SelectTabByKeys(tabs, 2)) << "the log tab, so that the pane is painted as well";
    constexpr int kPushes = 10;
    for (int i = 1; i <= kPushes; ++i) {
        Service().Send(u"LOGMEMO:" + Paragraph(i) + u":");
    }
    EXPECT_TRUE(Answers()) << "the window did not answer while it wrapped the paragraphs";
    EXPECT_TRUE(Session().WaitForText(L"MemoLog", AsWide(Paragraph(kPushes))))
        << "shows " << Printable(Session().Text(L"MemoLog").substr(0, 8));
    // A paragraph, then lines, then a paragraph again: each shows whole.
    const std::u16string lines = Lines(u"after the paragraphs", 40);
    Service().Send(u"LOGMEMO:" + lines + u":");
    EXPECT_TRUE(Session().WaitForText(L"MemoLog", AsWide(lines)));
    Service().Send(u"LOGMEMO:" + Paragraph(99) + u":");
    EXPECT_TRUE(Session().WaitForText(L"MemoLog", AsWide(Paragraph(99))));
    EXPECT_TRUE(SelectTabByKeys(tabs, 0));
}

TEST_F(PaneBursts, EachPaneKeepsItsScrollPositionThroughABurst) {
    HWND tabs = Control(L"PageControl1");
    ASSERT_NE(tabs, nullptr);
    for (const PaneKind& kind : kPanes) {
        ASSERT_TRUE(SelectTabByKeys(tabs, kind.tab));
        HWND pane = Control(kind.pane);
        ASSERT_NE(pane, nullptr);
        const std::u16string first = Lines(u"first", 200);
        Service().Send(kind.tag + first + u":");
        ASSERT_TRUE(Session().WaitForText(kind.pane, AsWide(first)));
        ScrollLines(pane, 80 - FirstVisibleLineOf(pane));
        ASSERT_EQ(FirstVisibleLineOf(pane), 80) << Printable(kind.tag);

        // The service's lines move on by one with every push, as a log's do.
        std::u16string text;
        for (int i = 1; i <= 60; ++i) {
            text = Lines(u"push " + Number(i), 200);
            Service().Send(kind.tag + text + u":");
        }
        ASSERT_TRUE(Session().WaitForText(kind.pane, AsWide(text))) << Printable(kind.tag);
        EXPECT_NEAR(FirstVisibleLineOf(pane), 80, 2) << Printable(kind.tag);
    }
    EXPECT_TRUE(SelectTabByKeys(tabs, 0));
}

TEST_F(PaneBursts, APushOfTheTextAPaneShowsLeavesThePaneAlone) {
    const std::u16string text = Lines(u"unchanged", 30);
    Service().Send(u"LOGMEMO:" + text + u":");
    ASSERT_TRUE(Session().WaitForText(L"MemoLog", AsWide(text)));
    HWND pane = Control(L"MemoLog");
    ASSERT_NE(pane, nullptr);
    // The operator has selected some text to copy it.
    ASSERT_TRUE(SendWithTimeout(pane, EM_SETSEL, 12, 40));
    for (int i = 0; i < 5; ++i) {
        Service().Send(u"LOGMEMO:" + text + u":");
    }
    ASSERT_TRUE(SyncThroughMemo3());
    DWORD from = 0, to = 0;
    const auto selection = SendWithTimeout(pane, EM_GETSEL);
    ASSERT_TRUE(selection);
    from = LOWORD(*selection);
    to = HIWORD(*selection);
    EXPECT_EQ(from, 12u);
    EXPECT_EQ(to, 40u);
    EXPECT_EQ(Session().Text(L"MemoLog"), AsWide(text));
}

} // namespace
} // namespace console_test
