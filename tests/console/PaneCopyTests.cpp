// Selecting and copying a pane as the operator does it: Ctrl+A selects the whole pane and Ctrl+C puts exactly
// the selection on the clipboard (read back from this process); the pane's own context menu, opened by
// Shift+F10, by the App key or by a right click, does each of its things when its item's letter is pressed.
#include <gtest/gtest.h>

#include <string>

#include "Clipboard.h"
#include "ConsoleSession.h"
#include "ModalBox.h"
#include "PaneDriving.h"

#include <dlgs.h>

namespace console_test {
namespace {

using namespace harness;

// What a pane holds for these tests: Turkish letters as the service sends them, a line break the service sent
// as a bare LF, an empty line.
struct PaneText {
    std::u16string payload;
    std::wstring shown;
};

PaneText Sent(const PaneKind& kind) {
    const std::wstring first = std::wstring(kind.caption) + L" ilk satır";
    const std::wstring rest = L"İstemci 10.0.0.7 bağlı\r\n\r\nŞube Ğ ü son";
    return {AsServiceSends(first) + u"\n" + AsServiceSends(rest), first + L"\r\n" + rest};
}

class PaneCopy : public SharedConsoleTest<PaneCopy> {
protected:
    void TearDown() override {
        for (const HWND box : DialogsOf(Session().Process().Id()))
            Click(GetDlgItem(box, IDCANCEL));
        EXPECT_TRUE(WaitUntil([] { return DialogsOf(Session().Process().Id()).empty(); }));
        EXPECT_TRUE(NoMenuOpen(Session().Process().Id()));
        EXPECT_TRUE(SelectTabByKeys(Control(L"PageControl1"), 0));
    }

    static std::wstring NewSentinel() {
        static int count = 0;
        const std::wstring sentinel = L"<the test's clipboard " + std::to_wstring(++count) + L">";
        EXPECT_TRUE(PutClipboardText(sentinel));
        return sentinel;
    }
};

TEST_F(PaneCopy, CtrlAThenCtrlCPutsTheWholePaneOnTheClipboardAndCtrlCExactlyTheSelection) {
    for (const PaneKind& kind : kPaneKinds) {
        SCOPED_TRACE(kind.name);
        const PaneText text = Sent(kind);
        ASSERT_TRUE(PushPayload(Session(), kind, text.payload, text.shown)) << Printable(Session().Text(kind.pane));
        const HWND pane = Control(kind.pane);
        ASSERT_TRUE(FocusPane(Session(), kind, Selection{0, 0}));

        std::wstring sentinel = NewSentinel();
        TypeKeys('A', {VK_CONTROL});
        EXPECT_TRUE(SelectionBecomes(pane, {0, static_cast<DWORD>(text.shown.size())}));
        TypeKeys('C', {VK_CONTROL});
        const auto whole = WaitForClipboardChange(sentinel);
        ASSERT_TRUE(whole) << "Ctrl+C put nothing on the clipboard";
        EXPECT_EQ(*whole, text.shown) << Utf8(*whole);

        // A part across a line break, from inside a word.
        const Selection part{3, static_cast<DWORD>(text.shown.find(L"bağlı") + 3)};
        PostMessageW(pane, EM_SETSEL, part.start, static_cast<LPARAM>(part.end));
        ASSERT_TRUE(SelectionBecomes(pane, part));
        sentinel = NewSentinel();
        TypeKeys('C', {VK_CONTROL});
        const auto copied = WaitForClipboardChange(sentinel);
        ASSERT_TRUE(copied);
        EXPECT_EQ(*copied, text.shown.substr(part.start, part.end - part.start)) << Utf8(*copied);
        EXPECT_EQ(SelectionOf(pane), part);
        EXPECT_EQ(TextOf(pane), text.shown) << "the copy changed the pane";
    }
}

// ---------------------------------------------------------------------------------------------------------------

struct MenuCase {
    const char* name;
    const PaneKind& kind;
    MenuKey how;
};

class PaneContextMenu : public PaneCopy, public ::testing::WithParamInterface<MenuCase> {
protected:
    // Opens the menu on the pane, with the focus back in the pane first.
    HWND Open(const MenuCase& c) {
        EXPECT_TRUE(BackToPane(Session(), c.kind));
        const HWND menu = OpenContextMenu(Session(), c.kind, c.how);
        const HWND front = GetForegroundWindow();
        EXPECT_NE(menu, nullptr) << "no context menu; in front: "
                                 << (front == Main() ? std::string("the console") : Utf8(ClassNameOf(front)))
                                 << ", the focus on " << Utf8(FocusName(Main()));
        return menu;
    }
};

TEST_P(PaneContextMenu, OpensWhereTheOperatorIsAndDoesWhatEachItemsLetterNames) {
    const MenuCase& c = GetParam();
    const PaneText text = Sent(c.kind);
    ASSERT_TRUE(PushPayload(Session(), c.kind, text.payload, text.shown));
    const HWND pane = Control(c.kind.pane);
    const DWORD pid = Session().Process().Id();
    const auto length = static_cast<DWORD>(text.shown.size());
    ASSERT_TRUE(FocusPane(Session(), c.kind, Selection{0, 0}));

    // Where it opens: at the caret for a key, at the mouse for a click.
    HWND menu = Open(c);
    ASSERT_NE(menu, nullptr);
    POINT expected{40, 6};
    if (c.how != MenuKey::RightClick) {
        const auto caret = SendWithTimeout(pane, EM_POSFROMCHAR, 0).value_or(0);
        expected = {static_cast<short>(LOWORD(caret)), static_cast<short>(HIWORD(caret))};
    }
    ClientToScreen(pane, &expected);
    const RECT placed = WindowRectOf(menu);
    EXPECT_LE(std::abs(placed.left - expected.x), 40) << placed.left << " for " << expected.x;
    EXPECT_LE(std::abs(placed.top - expected.y), 40) << placed.top << " for " << expected.y;

    // "&Kopyala" with nothing selected is greyed: its letter copies nothing. "Tümünü &Seç" closes the menu
    // whether it was still open or not.
    std::wstring sentinel = NewSentinel();
    TypeKey('K');
    if (!WaitUntil([&] { return NoMenuOpen(pid); }, 1s)) {
        ASSERT_TRUE(ChooseByLetter(Session(), L'S'));
    }
    EXPECT_FALSE(WaitForClipboardChange(sentinel, 1s)) << "\"&Kopyala\" copied an empty selection";

    // "Tümünü &Seç" and "&Kopyala".
    ASSERT_NE(Open(c), nullptr);
    ASSERT_TRUE(ChooseByLetter(Session(), L'S'));
    EXPECT_TRUE(SelectionBecomes(pane, {0, length}));
    sentinel = NewSentinel();
    ASSERT_NE(Open(c), nullptr);
    ASSERT_TRUE(ChooseByLetter(Session(), L'K'));
    const auto copied = WaitForClipboardChange(sentinel);
    ASSERT_TRUE(copied) << "\"&Kopyala\" put nothing on the clipboard";
    EXPECT_EQ(*copied, text.shown);

    // "&Bul…": the find dialog.
    ASSERT_NE(Open(c), nullptr);
    ASSERT_TRUE(ChooseByLetter(Session(), L'B'));
    const HWND find = WaitForFindDialog(pid);
    ASSERT_NE(find, nullptr) << "\"&Bul…\" opened no find dialog";
    ASSERT_TRUE(CloseFindDialog(find));

    // "&Tanılama bilgisini kopyala": the console's state on the clipboard.
    sentinel = NewSentinel();
    ASSERT_NE(Open(c), nullptr);
    ASSERT_TRUE(ChooseByLetter(Session(), L'T'));
    const auto diagnostics = WaitForClipboardChange(sentinel);
    ASSERT_TRUE(diagnostics) << "\"&Tanılama bilgisini kopyala\" put nothing on the clipboard";
    EXPECT_TRUE(diagnostics->starts_with(L"Pelorin Console tanılama bilgisi, ")) << Utf8(diagnostics->substr(0, 80));

    // "&Farklı Kaydet…" and "Tanılama bilgisini kay&det…": the save dialog with the name of each.
    const struct {
        wchar_t letter;
        std::wstring prefix;
    } saves[] = {{L'F', c.kind.caption}, {L'D', L"Tanılama"}};
    for (const auto& save : saves) {
        SCOPED_TRACE(Utf8(save.prefix));
        std::vector<std::wstring> stamps{MinuteStamp()};
        ASSERT_NE(Open(c), nullptr);
        ASSERT_TRUE(ChooseByLetter(Session(), save.letter));
        const HWND dialog = WaitForSaveDialog(Session());
        ASSERT_NE(dialog, nullptr) << "no save dialog";
        stamps.push_back(MinuteStamp());
        EXPECT_TRUE(IsStampedName(ProposedName(dialog), save.prefix, stamps)) << Utf8(ProposedName(dialog));
        Click(GetDlgItem(dialog, IDCANCEL));
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }));
    }
    EXPECT_TRUE(DialogsOf(pid).empty());
    EXPECT_EQ(TextOf(pane), text.shown);
}

INSTANTIATE_TEST_SUITE_P(, PaneContextMenu,
                         ::testing::Values(MenuCase{"ShiftF10InTheLog", kLog, MenuKey::ShiftF10},
                                           MenuCase{"AppKeyInTheClients", kClients, MenuKey::AppKey},
                                           MenuCase{"RightClickInThePorts", kPorts, MenuKey::RightClick}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace console_test
