// Finding a word in a pane as the operator does it: Ctrl+F in the pane opens the system's find dialog, a word is
// typed into it, Enter, F3 and Shift+F3 select the matches in turn (checked with EM_GETSEL against the pane's
// text), round past either end; "match case" and the dialog's direction decide what is found; a word that is
// not there is said in a balloon over the pane, with no box, the selection left where it was; and a push of the
// service while a match is selected keeps, moves or drops the selection by where the change lies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ConsoleSession.h"
#include "ModalBox.h"
#include "PaneDriving.h"
#include "support/PaneToolsIds.h"

#include <commctrl.h>
#include <dlgs.h>

namespace console_test {
namespace {

using namespace harness;

// Every place where word occurs in text, overlapping ones included, in order; letter case ignored unless
// matchCase.
std::vector<Selection> Matches(std::wstring text, std::wstring word, bool matchCase) {
    if (!matchCase) {
        CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
        CharUpperBuffW(word.data(), static_cast<DWORD>(word.size()));
    }
    std::vector<Selection> found;
    for (std::size_t at = text.find(word); at != std::wstring::npos; at = text.find(word, at + 1))
        found.push_back({static_cast<DWORD>(at), static_cast<DWORD>(at + word.size())});
    return found;
}

std::wstring NotFound(std::wstring_view word) { return L"\"" + std::wstring(word) + L"\" bulunamadı."; }

// Lines "08:<nn> satır <nn>" joined by CR LF, some of them with something more at their end.
std::wstring LogLines(int count, const std::vector<std::pair<int, std::wstring>>& extras = {}) {
    std::wstring text;
    for (int i = 1; i <= count; ++i) {
        wchar_t line[64] = {};
        std::swprintf(line, 64, L"08:%02d satır %02d", i % 60, i);
        text += line;
        for (const auto& [at, extra] : extras)
            if (at == i) text += extra;
        if (i < count) text += L"\r\n";
    }
    return text;
}

// A pane as full as one datagram fills it (8 192 bytes less the salt, the tag and the closing colon), the word at
// its first characters, in its middle and at its very last ones.
std::wstring FullPane() {
    constexpr std::size_t kLength = 8192 - 9 - 8 - 1;
    std::wstring text = L"hedef ilk satırda";
    for (int line = 1; text.size() + 80 < kLength; ++line)
        text += L"\r\n" + std::wstring(line == 50 ? L"orta hedef " : L"") + std::wstring(60, L'-');
    text += L"\r\n" + std::wstring(kLength - text.size() - 2 - 5, L'=') + L"hedef";
    return text;
}

// The match's first character is on the pane's screen.
bool IsInView(HWND pane, DWORD position) {
    const auto at = SendWithTimeout(pane, EM_POSFROMCHAR, position);
    if (!at || *at == -1) return false;
    const int y = static_cast<short>(HIWORD(*at));
    return y >= 0 && y < ClientSizeOf(pane).cy;
}

// How long the "not found" balloon stays: it goes by itself when the console's timer goes off.
constexpr std::chrono::milliseconds kNotFoundSpan{kNotFoundShown};

class PaneFind : public SharedConsoleTest<PaneFind> {
protected:
    void TearDown() override {
        if (const HWND dialog = WaitForFindDialog(Session().Process().Id(), 0ms); dialog != nullptr) {
            EXPECT_TRUE(CloseFindDialog(dialog));
        }
        EXPECT_TRUE(WaitUntil([] { return !AnyBalloonVisible(Session().Process().Id()); }, 2 * kNotFoundSpan));
        EXPECT_TRUE(SelectTabByKeys(Control(L"PageControl1"), 0));
    }

    static DWORD Pid() { return Session().Process().Id(); }
};

// ---------------------------------------------------------------------------------------------------------------

TEST_F(PaneFind, CtrlFInEachPaneOpensTheSystemsFindDialogOnceAndEnterSelectsAMatchInView) {
    const std::wstring word = L"hedef";
    const std::wstring text = LogLines(60, {{47, L" hedef bulundu"}});
    for (const PaneKind& kind : kPaneKinds) {
        SCOPED_TRACE(kind.name);
        ASSERT_TRUE(Push(Session(), kind, text));
        const HWND pane = Control(kind.pane);
        EXPECT_TRUE(HasStyle(pane, ES_NOHIDESEL)) << "the selection would not show while the dialog is in front";
        ASSERT_TRUE(FocusPane(Session(), kind, Selection{0, 0}));

        const HWND dialog = OpenFindDialog(Session());
        ASSERT_NE(dialog, nullptr) << "Ctrl+F brought no find dialog to the front";
        EXPECT_EQ(GetWindow(dialog, GW_OWNER), Main());
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, chx2))) << "no \"match case\"";
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, chx1))) << "\"match whole word\" is shown";
        ASSERT_TRUE(FillFindDialog(dialog, word, false, false));
        TypeKey(VK_RETURN);
        const Selection match = Matches(TextOf(pane), word, false).at(0);
        EXPECT_TRUE(SelectionBecomes(pane, match));
        EXPECT_TRUE(IsInView(pane, match.start)) << "the match on line 47 was not scrolled into view";
        EXPECT_TRUE(IsWindow(dialog)) << "the dialog is modeless and stays";

        // Ctrl+F again from the pane brings the same dialog to the front.
        ASSERT_TRUE(BackToPane(Session(), kind));
        TypeKeys('F', {VK_CONTROL});
        EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == dialog; }));
        const auto boxes = DialogsOf(Pid());
        EXPECT_EQ(boxes, std::vector<HWND>{dialog}) << "another box besides the one find dialog";
        EXPECT_EQ(SelectionOf(pane), match);
        ASSERT_TRUE(CloseFindDialog(dialog));
    }
}

// The ports and log panes are out of the tab order, so a keyboard alone reaches them from the tabs: there a pane's
// keys go to the pane of the tab shown, and the focus with them.
TEST_F(PaneFind, FromTheTabsCtrlFFindsInThePaneOfTheTabShownAndTheFocusGoesThere) {
    const std::wstring word = L"hedef";
    const std::wstring text = LogLines(30, {{20, L" hedef bulundu"}});
    const HWND tabs = Control(L"PageControl1");
    for (const PaneKind& kind : {kPorts, kLog}) {
        SCOPED_TRACE(kind.name);
        ASSERT_TRUE(Push(Session(), kind, text));
        const HWND pane = Control(kind.pane);
        ASSERT_TRUE(FocusPane(Session(), kind, Selection{0, 0}));
        // Tab goes round the controls of the tab shown and comes to the tabs.
        for (int press = 0; press < 8 && FocusOf(Main()) != tabs; ++press) {
            const HWND before = FocusOf(Main());
            TypeKey(VK_TAB);
            WaitUntil([&] { return FocusOf(Main()) != before; }, 2s);
        }
        ASSERT_EQ(FocusOf(Main()), tabs) << "Tab left the focus on " << Printable(FocusName(Main()));

        const HWND dialog = OpenFindDialog(Session());
        ASSERT_NE(dialog, nullptr) << "Ctrl+F on the tabs brought no find dialog to the front";
        ASSERT_TRUE(FillFindDialog(dialog, word, false, false));
        TypeKey(VK_RETURN);
        EXPECT_TRUE(SelectionBecomes(pane, Matches(TextOf(pane), word, false).at(0)));
        ASSERT_TRUE(CloseFindDialog(dialog));
        EXPECT_TRUE(WaitUntil([&] { return FocusOf(Main()) == pane; }))
            << "after the dialog the focus is on " << Printable(FocusName(Main()));
    }
}

// ---------------------------------------------------------------------------------------------------------------

enum class Key { Enter, F3InDialog, ShiftF3InDialog, F3InPane, ShiftF3InPane };

const char* Named(Key key) {
    switch (key) {
    case Key::Enter: return "Enter";
    case Key::F3InDialog: return "F3 in the dialog";
    case Key::ShiftF3InDialog: return "Shift+F3 in the dialog";
    case Key::F3InPane: return "F3 in the pane";
    case Key::ShiftF3InPane: return "Shift+F3 in the pane";
    }
    return "?";
}

struct FindStep {
    Key key;
    int match; // which of the matches, in the order of the text
};

struct FindSequence {
    const char* name;
    const PaneKind& kind;
    std::wstring text;
    std::wstring word;
    bool up;     // the dialog's direction
    DWORD caret; // where the caret stands before the search; npos: at the end
    std::vector<FindStep> steps;
};

constexpr DWORD kAtEnd = ~DWORD{0};

class PaneFindSequence : public PaneFind, public ::testing::WithParamInterface<FindSequence> {};

TEST_P(PaneFindSequence, SelectsEachMatchInTurnAndGoesRoundPastEitherEnd) {
    const FindSequence& c = GetParam();
    ASSERT_TRUE(Push(Session(), c.kind, c.text));
    const HWND pane = Control(c.kind.pane);
    const auto matches = Matches(TextOf(pane), c.word, false);
    ASSERT_GE(matches.size(), 2u) << "the case is wrong";
    const DWORD caret = c.caret == kAtEnd ? static_cast<DWORD>(TextOf(pane).size()) : c.caret;
    ASSERT_TRUE(FocusPane(Session(), c.kind, Selection{caret, caret}));
    const HWND dialog = OpenFindDialog(Session());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(FillFindDialog(dialog, c.word, false, c.up));

    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const FindStep& step = c.steps[i];
        SCOPED_TRACE(::testing::Message() << "step " << i + 1 << ", " << Named(step.key));
        const bool inPane = step.key == Key::F3InPane || step.key == Key::ShiftF3InPane;
        if (inPane) {
            ASSERT_TRUE(BackToPane(Session(), c.kind));
        } else {
            ASSERT_TRUE(BringToForeground(dialog));
        }
        switch (step.key) {
        case Key::Enter: TypeKey(VK_RETURN); break;
        case Key::F3InDialog:
        case Key::F3InPane: TypeKey(VK_F3); break;
        case Key::ShiftF3InDialog:
        case Key::ShiftF3InPane: TypeKeys(VK_F3, {VK_SHIFT}); break;
        }
        ASSERT_TRUE(SelectionBecomes(pane, matches.at(static_cast<std::size_t>(step.match))))
            << "expected match " << step.match;
        EXPECT_TRUE(IsInView(pane, matches[static_cast<std::size_t>(step.match)].start));
        EXPECT_FALSE(AnyBalloonVisible(Pid())) << "a balloon for a word that is there";
    }
    EXPECT_EQ(DialogsOf(Pid()), std::vector<HWND>{dialog});
}

INSTANTIATE_TEST_SUITE_P(
    , PaneFindSequence,
    ::testing::Values(
        // Down from the top: each match, round to the first, and back up round to the last.
        FindSequence{
            "DownFromTheTop",
            kLog,
            L"08:00 bağlantı açıldı hedef=alfa\r\n08:01 veri\r\n08:02 Hedef bulundu\r\n08:03 HEDEF\r\n08:04 son",
            L"hedef",
            false,
            0,
            {{Key::Enter, 0},
             {Key::F3InDialog, 1},
             {Key::F3InPane, 2},
             {Key::F3InPane, 0},
             {Key::ShiftF3InPane, 2},
             {Key::ShiftF3InDialog, 1},
             {Key::ShiftF3InPane, 0}}},
        // Matches that overlap: down goes on from the end of the selection, up takes the last match that ends
        // at or before its start. "ana" stands at 0, 2, 7, 13 and 15.
        FindSequence{"OverlappingMatches",
                     kLog,
                     L"ananas ana\r\nbanana",
                     L"ana",
                     false,
                     0,
                     {{Key::Enter, 0},
                      {Key::F3InPane, 2},
                      {Key::F3InPane, 3},
                      {Key::F3InPane, 0},
                      {Key::ShiftF3InPane, 4},
                      {Key::ShiftF3InPane, 2},
                      {Key::ShiftF3InPane, 1},
                      {Key::ShiftF3InDialog, 4}}},
        // The dialog set to "up": Enter and F3 go up, Shift+F3 down.
        FindSequence{"UpFromTheEnd",
                     kLog,
                     L"bir hedef\r\niki hedef\r\nüç hedef\r\ndört",
                     L"hedef",
                     true,
                     kAtEnd,
                     {{Key::Enter, 2},
                      {Key::F3InPane, 1},
                      {Key::ShiftF3InPane, 2},
                      {Key::F3InDialog, 1},
                      {Key::F3InPane, 0},
                      {Key::F3InPane, 2},
                      {Key::ShiftF3InPane, 0}}},
        FindSequence{"AFullPane",
                     kLog,
                     FullPane(),
                     L"hedef",
                     false,
                     0,
                     {{Key::Enter, 0},
                      {Key::F3InPane, 1},
                      {Key::F3InPane, 2},
                      {Key::F3InPane, 0},
                      {Key::ShiftF3InPane, 2},
                      {Key::ShiftF3InPane, 1}}},
        FindSequence{"ListeningPorts",
                     kPorts,
                     L"TCP 0.0.0.0:8080 dinleniyor\r\nUDP 127.0.0.1:44445\r\nTCP [::]:8080 dinleniyor",
                     L"8080",
                     false,
                     0,
                     {{Key::Enter, 0}, {Key::F3InPane, 1}, {Key::F3InPane, 0}, {Key::ShiftF3InPane, 1}}},
        FindSequence{"Clients",
                     kClients,
                     LogLines(40, {{3, L" istemci 10.0.0.7"}, {38, L" istemci 10.0.0.7"}}),
                     L"10.0.0.7",
                     false,
                     0,
                     {{Key::Enter, 0}, {Key::F3InPane, 1}, {Key::F3InPane, 0}, {Key::ShiftF3InPane, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------------------

struct CaseCase {
    const wchar_t* word;
    bool matchCase;
    std::vector<DWORD> starts; // where the matches begin, in order; none: not found
};

// The Turkish letters here are those of the Western code page: under Wine the system's find dialog hands its word
// over through the ANSI code page (FindTextW is built on the ANSI dialog), so "ş" typed into it reaches the console
// as "s" on this system, whatever the console does.
TEST_F(PaneFind, MatchCaseDecidesWhichSpellingsAreFound) {
    const std::wstring text = L"Kuzey kuzey\r\nKUZEY kuzeY\r\nÇarşı çarşı ÇARŞI";
    const CaseCase cases[] = {
        {L"kuzey", false, {0, 6, 13, 19}},
        {L"kuzey", true, {6}},
        {L"KUZEY", true, {13}},
        {L"kuzeY", true, {19}},
        {L"KuZeY", true, {}},
        {L"çar", false, {26, 32, 38}},
        {L"ÇAR", true, {38}},
        {L"Çar", true, {26}},
        {L"çAR", true, {}},
    };
    ASSERT_TRUE(Push(Session(), kLog, text));
    const HWND pane = Control(kLog.pane);
    for (const CaseCase& c : cases) {
        SCOPED_TRACE(Utf8(c.word) + (c.matchCase ? ", match case" : ", any case"));
        [&] {
            ASSERT_TRUE(FocusPane(Session(), kLog, Selection{0, 0}));
            const HWND dialog = OpenFindDialog(Session());
            ASSERT_NE(dialog, nullptr);
            ASSERT_TRUE(FillFindDialog(dialog, c.word, c.matchCase, false));
            TypeKey(VK_RETURN);
            if (c.starts.empty()) {
                EXPECT_TRUE(WaitUntil([&] { return VisibleBalloonSaying(Pid(), NotFound(c.word)) != nullptr; }))
                    << "no balloon saying it is not found";
                EXPECT_EQ(SelectionOf(pane), (Selection{0, 0}));
            }
            const auto length = static_cast<DWORD>(std::wstring_view(c.word).size());
            // Each match in turn, then round to the first again (one match: it stays).
            for (std::size_t i = 0; i <= c.starts.size() && !c.starts.empty(); ++i) {
                if (i > 0) TypeKey(VK_F3);
                const DWORD start = c.starts[i % c.starts.size()];
                ASSERT_TRUE(SelectionBecomes(pane, {start, start + length})) << "match " << i;
            }
        }();
        if (const HWND dialog = WaitForFindDialog(Pid(), 0ms); dialog != nullptr) {
            ASSERT_TRUE(CloseFindDialog(dialog));
        }
    }
}

TEST_F(PaneFind, AWordThatIsNotThereIsSaidInABalloonWithNoBoxAndTheSelectionStays) {
    const std::wstring text = LogLines(12, {{4, L" hedef"}, {9, L" hedef"}});
    ASSERT_TRUE(Push(Session(), kLog, text));
    const HWND pane = Control(kLog.pane);
    const auto matches = Matches(TextOf(pane), L"hedef", false);
    ASSERT_TRUE(FocusPane(Session(), kLog, Selection{0, 0}));
    const HWND dialog = OpenFindDialog(Session());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(FillFindDialog(dialog, L"hedef", false, false));
    TypeKey(VK_RETURN);
    ASSERT_TRUE(SelectionBecomes(pane, matches[0]));

    // Not found from the dialog, then by F3 in the pane: a balloon each time, no box, the match still selected.
    const std::wstring missing = L"Yokküçük";
    ASSERT_TRUE(FillFindDialog(dialog, missing, false, false));
    TypeKey(VK_RETURN);
    HWND balloon = nullptr;
    EXPECT_TRUE(WaitUntil([&] { return (balloon = VisibleBalloonSaying(Pid(), NotFound(missing))) != nullptr; }))
        << "no balloon " << Utf8(NotFound(missing));
    EXPECT_EQ(DialogsOf(Pid()), std::vector<HWND>{dialog}) << "a box besides the find dialog";
    EXPECT_EQ(SelectionOf(pane), matches[0]);
    EXPECT_TRUE(IsWindow(dialog));

    ASSERT_TRUE(BackToPane(Session(), kLog));
    TypeKey(VK_F3);
    EXPECT_TRUE(WaitUntil([&] { return VisibleBalloonSaying(Pid(), NotFound(missing)) != nullptr; }))
        << "F3 in the pane said nothing";
    EXPECT_EQ(DialogsOf(Pid()), std::vector<HWND>{dialog});
    EXPECT_EQ(SelectionOf(pane), matches[0]);

    // The balloon goes by itself kNotFoundSpan after it was shown, a moment before the test saw it.
    const auto seen = Clock::now();
    EXPECT_TRUE(WaitUntil([&] { return !AnyBalloonVisible(Pid()); }, kNotFoundSpan + kPatience)) << "the balloon stays";
    EXPECT_GE(Clock::now() - seen, kNotFoundSpan - 2s) << "the balloon went before it could be read";

    // A word that is there, after one that is not: the balloon goes and the next match is selected.
    ASSERT_TRUE(FillFindDialog(dialog, missing, false, false));
    TypeKey(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return VisibleBalloonSaying(Pid(), NotFound(missing)) != nullptr; }));
    ASSERT_TRUE(FillFindDialog(dialog, L"hedef", false, false));
    TypeKey(VK_RETURN);
    EXPECT_TRUE(SelectionBecomes(pane, matches[1]));
    EXPECT_TRUE(WaitUntil([&] { return !AnyBalloonVisible(Pid()); }, 2s)) << "the balloon stays after a search";

    // And at the next key in the pane.
    ASSERT_TRUE(FillFindDialog(dialog, missing, false, false));
    TypeKey(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return VisibleBalloonSaying(Pid(), NotFound(missing)) != nullptr; }));
    ASSERT_TRUE(BackToPane(Session(), kLog));
    TypeKey(VK_DOWN);
    EXPECT_TRUE(WaitUntil([&] { return !AnyBalloonVisible(Pid()); }, 2s)) << "the balloon stays after a key";
}

TEST_F(PaneFind, TheDialogStartsWithTheWordSelectedInOneLineElseWithTheLastWordSearched) {
    const std::wstring text = L"ilk satır Kuzeybatı\r\nikinci satır\r\nüçüncü";
    ASSERT_TRUE(Push(Session(), kLog, text));
    const HWND pane = Control(kLog.pane);
    ASSERT_TRUE(FocusPane(Session(), kLog, Selection{0, 0}));
    HWND dialog = OpenFindDialog(Session());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(FillFindDialog(dialog, L"ikinci", false, false));
    TypeKey(VK_RETURN);
    ASSERT_TRUE(SelectionBecomes(pane, {21, 27}));
    ASSERT_TRUE(CloseFindDialog(dialog));

    // "Kuzey", a part of the first line, selected.
    ASSERT_TRUE(FocusPane(Session(), kLog, Selection{10, 15}));
    dialog = OpenFindDialog(Session());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(TextOf(GetDlgItem(dialog, edt1)), L"Kuzey");
    ASSERT_TRUE(CloseFindDialog(dialog));

    // A selection over two lines: the word searched last.
    ASSERT_TRUE(FocusPane(Session(), kLog, Selection{10, 25}));
    dialog = OpenFindDialog(Session());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(TextOf(GetDlgItem(dialog, edt1)), L"ikinci");
    EXPECT_EQ(SelectionOf(pane), (Selection{10, 25}));
}

// ---------------------------------------------------------------------------------------------------------------
// A push while a match is selected

struct PushCase {
    const char* name;
    int line;          // the line whose "hedef" is selected
    std::wstring then; // the pane's next text
    enum { Kept, Moved, Dropped } expected;
};

std::size_t CommonPrefix(const std::wstring& a, const std::wstring& b) {
    return static_cast<std::size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
}

TEST_F(PaneFind, APushWhileAMatchIsSelectedKeepsMovesOrDropsTheSelectionByWhereTheChangeLies) {
    const std::vector<std::pair<int, std::wstring>> marks = {{5, L" hedef A"}, {20, L" hedef B"}};
    const std::wstring before = LogLines(30, marks);
    std::wstring touchedInside = before;
    touchedInside.replace(before.find(L"hedef A") + 3, 2, L"EF");
    std::wstring touchedAtStart = before;
    touchedAtStart.replace(before.find(L"hedef A"), 5, L"HEDEF");
    std::wstring rolled = before.substr(before.find(L"\r\n08:04") + 2);
    const PushCase cases[] = {
        {"a change after the selection",
         5,
         LogLines(30, {{5, L" hedef A"}, {20, L" hedef B"}, {25, L" yeni"}}),
         PushCase::Kept},
        {"the text cut after the selection", 5, before.substr(0, before.find(L"\r\n08:10")), PushCase::Kept},
        {"a change before the selection",
         20,
         LogLines(30, {{3, L" EK"}, {5, L" hedef A"}, {20, L" hedef B"}}),
         PushCase::Moved},
        {"the log rolled on: lines gone at the top", 20, rolled, PushCase::Moved},
        {"a change inside the match", 5, touchedInside, PushCase::Dropped},
        {"a change at the match's first letter", 5, touchedAtStart, PushCase::Dropped},
    };
    const HWND pane = Control(kLog.pane);
    for (const PushCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Push(Session(), kLog, before));
        const std::wstring shown = TextOf(pane);
        const auto matches = Matches(shown, L"hedef", false);
        ASSERT_EQ(matches.size(), 2u);
        const Selection selected = matches[c.line == 5 ? 0 : 1];
        // The caret just before the match, and the operator finds it.
        ASSERT_TRUE(FocusPane(Session(), kLog, Selection{selected.start, selected.start}));
        const HWND dialog = OpenFindDialog(Session());
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(FillFindDialog(dialog, L"hedef", false, false));
        TypeKey(VK_RETURN);
        ASSERT_TRUE(SelectionBecomes(pane, selected));

        ASSERT_TRUE(Push(Session(), kLog, c.then));
        const std::wstring now = TextOf(pane);
        Selection expected = selected;
        if (c.expected == PushCase::Moved) {
            const auto delta = static_cast<DWORD>(now.size() - shown.size());
            expected = {selected.start + delta, selected.end + delta};
            ASSERT_EQ(now.substr(expected.start, 5), L"hedef") << "the case is wrong";
        } else if (c.expected == PushCase::Dropped) {
            const auto change = static_cast<DWORD>(CommonPrefix(shown, now));
            expected = {change, change};
        }
        EXPECT_EQ(SelectionOf(pane), expected) << "expected " << expected.start << ".." << expected.end;
        ASSERT_TRUE(CloseFindDialog(dialog));
    }
}

// Before any search F3 has no word to look for: it opens the dialog. A console of its own, since a search of
// another test would give it one.
TEST(PaneFindFirst, F3BeforeAnySearchOpensTheFindDialog) {
    ConsoleSession session;
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(Push(session, kLog, L"bir\r\niki"));
    ASSERT_TRUE(FocusPane(session, kLog, Selection{0, 0}));
    TypeKey(VK_F3);
    const HWND dialog = WaitForFindDialog(session.Process().Id());
    ASSERT_NE(dialog, nullptr) << "F3 opened no find dialog";
    EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == dialog; }));
    EXPECT_EQ(CheckStateOf(GetDlgItem(dialog, rad2)), BST_CHECKED) << "the search goes down at first";
    EXPECT_EQ(CheckStateOf(GetDlgItem(dialog, chx2)), BST_UNCHECKED) << "letter case matters at first";
    EXPECT_EQ(SelectionOf(session.Control(kLog.pane)), (Selection{0, 0}));
    EXPECT_EQ(session.Close(), 0u);
}

} // namespace
} // namespace console_test
