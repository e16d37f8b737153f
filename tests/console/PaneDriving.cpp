/*
 * Drives the console's panes from the test's side by keys, posted mouse messages and window
 * queries, and reads back what came of it. A test pushes text into a pane, puts the focus there
 * with FocusPane, then opens the context menu or the find dialog and chooses in it. Keys go to
 * whatever has the focus, so the functions that type rely on an earlier step having put the right
 * window in front. The console handles its input in its own time, so steps wait on a visible
 * result, and a step that does not come about is reported as false, nullptr or a failed assertion
 * with what was seen instead.
 */
#include "PaneDriving.h"

#include <algorithm>
#include <cstdio>
#include <cwctype>

#include <commctrl.h>
#include <dlgs.h>

#include "ModalBox.h"
#include "base/WideText.h"

namespace console_test {

using namespace harness;

// Swaps the six letters in which code page 1254 differs from 1252 for the 1252 characters with the
// same byte. PushPayload encodes as 1252, so the bytes on the wire are those of Turkish text: Ğ
// becomes U+00D0, which is sent as the byte D0, Ğ in 1254. Letters such as ü have the same byte in
// both pages and pass unchanged.
std::u16string AsServiceSends(std::wstring_view text) {
    std::u16string sent = FromWide(text);
    for (char16_t& c : sent) {
        switch (c) {
        case u'\u011E': c = u'\u00D0'; break; // Ğ
        case u'\u0130': c = u'\u00DD'; break; // İ
        case u'\u015E': c = u'\u00DE'; break; // Ş
        case u'\u011F': c = u'\u00F0'; break; // ğ
        case u'\u0131': c = u'\u00FD'; break; // ı
        case u'\u015F': c = u'\u00FE'; break; // ş
        default: break;
        }
    }
    return sent;
}

// The payload and the shown text are given apart because they may differ: the payload carries the
// swapped letters and possibly bare LFs, the pane the real letters and CR LF.
bool PushPayload(ConsoleSession& session, const PaneKind& kind, std::u16string_view payload, std::wstring_view shown) {
    session.Service().SendBytes(session.Service().Encode(kind.tag + std::u16string(payload) + u":", 1252));
    return session.WaitForText(kind.pane, shown);
}

std::wstring FocusName(HWND main) {
    const HWND focus = FocusOf(main);
    if (focus == nullptr) return L"<none>";
    const std::wstring name = DesignerNameOf(focus);
    // A control without a designer name is told by its class and the first 20 characters of its
    // text, enough for a failure message.
    return name.empty() ? L"<unnamed " + ClassNameOf(focus) + L" \"" + TextOf(focus).substr(0, 20) + L"\">" : name;
}

namespace {

// Right after a dialog of the console has closed, the console can be in front with the focus in the pane and still
// lose a key typed at once: seen under Wine without a window manager, one Shift+F10 in about twelve right after the
// save dialog's Cancel (a second one a moment later opened the menu), none in forty once the console had stayed in
// front for a while. Most likely Wine's X11 driver still handling the X focus that the dialog's window took along;
// an operator's hand is never that quick. So the console counts as in front once it has stayed there for 300 ms.
bool IsForegroundSettled(HWND main) {
    constexpr auto kSettled = 300ms;
    auto since = Clock::now();
    return WaitUntil([&] {
        // Losing the front starts the count again: a loss after 200 ms costs those 200 ms, and a
        // full 300 ms must follow.
        if (GetForegroundWindow() != main) {
            BringToForeground(main);
            since = Clock::now();
        }
        return Clock::now() - since >= kSettled;
    });
}

} // namespace

::testing::AssertionResult FocusPane(ConsoleSession& session, const PaneKind& kind,
                                     std::optional<Selection> selection) {
    const HWND pane = session.Control(kind.pane);
    if (pane == nullptr) return ::testing::AssertionFailure() << "no control " << Printable(kind.pane);
    if (!SelectTabByKeys(session.Control(L"PageControl1"), kind.tab))
        return ::testing::AssertionFailure() << "the tab " << kind.tab << " did not come up";
    if (!IsForegroundSettled(session.Main())) return ::testing::AssertionFailure() << "the console is not in front";
    // A click near the pane's corner takes the focus there as a mouse would. It also moves the
    // caret and drops any selection, which is why BackToPane waits for the focus without clicking.
    PostMessageW(pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    PostMessageW(pane, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    if (!WaitUntil([&] { return FocusOf(session.Main()) == pane; }))
        return ::testing::AssertionFailure() << "the click left the focus on " << Printable(FocusName(session.Main()));
    if (selection) {
        // Posted behind the click, so that the click cannot move the caret after it: the focus may have been in
        // the pane already, and then nothing tells when the click has been handled.
        PostMessageW(pane, EM_SETSEL, selection->start, static_cast<LPARAM>(selection->end));
        if (!WaitUntil([&] { return SelectionOf(pane) == selection; }))
            return ::testing::AssertionFailure()
                   << "the pane took no selection " << selection->start << ".." << selection->end;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult BackToPane(ConsoleSession& session, const PaneKind& kind) {
    const HWND pane = session.Control(kind.pane);
    if (!IsForegroundSettled(session.Main())) return ::testing::AssertionFailure() << "the console is not in front";
    // A modal dialog disables its owner while it is open, and a disabled window takes no keys.
    if (!WaitUntil([&] { return IsWindowEnabled(session.Main()) != FALSE; }))
        return ::testing::AssertionFailure() << "the console stays disabled";
    if (!WaitUntil([&] { return FocusOf(session.Main()) == pane; }))
        return ::testing::AssertionFailure() << "back in front, the console has its focus on "
                                             << Printable(FocusName(session.Main())) << ", not on the pane";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SelectionBecomes(HWND pane, Selection expected, std::chrono::milliseconds timeout) {
    std::optional<Selection> seen;
    if (WaitUntil(
            [&] {
                // The last reading is kept outside the wait, so that a failure can tell what the
                // selection was when time ran out.
                seen = SelectionOf(pane);
                return seen == expected;
            },
            timeout))
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << "the selection is ";
    if (seen)
        failure << seen->start << ".." << seen->end;
    else
        failure << "unknown";
    return failure << ", expected " << expected.start << ".." << expected.end;
}

HWND OpenFindDialog(ConsoleSession& session) {
    TypeKeys('F', {VK_CONTROL});
    const HWND dialog = WaitForFindDialog(session.Process().Id());
    // Finding the dialog is not enough: keys typed before it is in front would go to the console.
    if (dialog == nullptr || !WaitUntil([&] { return GetForegroundWindow() == dialog; })) return nullptr;
    return dialog;
}

namespace {

::testing::AssertionResult ClickedTo(HWND button, bool checked) {
    if (button == nullptr) return ::testing::AssertionFailure() << "no such button in the find dialog";
    const int wanted = checked ? BST_CHECKED : BST_UNCHECKED;
    // Clicked only when the state differs, since a click on a check box that is already right
    // would turn it over.
    if (CheckStateOf(button) != wanted) Click(button);
    if (!WaitUntil([&] { return CheckStateOf(button) == wanted; }))
        return ::testing::AssertionFailure()
               << "the button \"" << Printable(TextOf(button)) << "\" stays at " << CheckStateOf(button);
    return ::testing::AssertionSuccess();
}

} // namespace

::testing::AssertionResult FillFindDialog(HWND dialog, std::wstring_view word, bool matchCase, bool up) {
    if (auto clicked = ClickedTo(GetDlgItem(dialog, chx2), matchCase); !clicked) return clicked;
    if (auto clicked = ClickedTo(GetDlgItem(dialog, up ? rad1 : rad2), true); !clicked) return clicked;
    const HWND field = GetDlgItem(dialog, edt1);
    if (!BringToForeground(dialog)) return ::testing::AssertionFailure() << "the find dialog is not in front";
    if (FocusOf(dialog) != field) {
        PostMessageW(field, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        PostMessageW(field, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
        if (!WaitUntil([&] { return FocusOf(dialog) == field; }))
            return ::testing::AssertionFailure() << "the \"find what\" field takes no focus";
    }
    // End drops any selection and Shift+Home then selects the whole line, so the typed word
    // replaces what an earlier search left in the field.
    TypeKey(VK_END);
    TypeKeys(VK_HOME, {VK_SHIFT});
    TypeText(word);
    if (!WaitUntil([&] { return TextOf(field) == word; }))
        return ::testing::AssertionFailure() << "the \"find what\" field reads \"" << Printable(TextOf(field)) << "\"";
    return ::testing::AssertionSuccess();
}

bool CloseFindDialog(HWND dialog) {
    if (!IsWindow(dialog)) return true;
    Click(GetDlgItem(dialog, IDCANCEL));
    // A dialog that is only hidden and one that is destroyed both count as closed, as
    // IsWindowVisible is false for either.
    return WaitUntil([&] { return !IsWindowVisible(dialog); });
}

namespace {

std::vector<HWND> VisibleBalloons(DWORD processId) {
    std::vector<HWND> balloons;
    for (const HWND tip : TopLevelWindows(TOOLTIPS_CLASSW, processId, true))
        if (HasStyle(tip, TTS_BALLOON)) balloons.push_back(tip);
    return balloons;
}

} // namespace

HWND VisibleBalloonSaying(DWORD processId, std::wstring_view text) {
    for (const HWND balloon : VisibleBalloons(processId)) {
        // The text may be the tooltip window's own or that of one of its tools; either must match
        // whole, not in part.
        if (TextOf(balloon) == text) return balloon;
        for (const std::wstring& tool : ToolTextsOf(balloon))
            if (tool == text) return balloon;
    }
    return nullptr;
}

bool AnyBalloonVisible(DWORD processId) { return !VisibleBalloons(processId).empty(); }

// #32768 is the system's window class for popup menus.
bool NoMenuOpen(DWORD processId) { return TopLevelWindows(L"#32768", processId, true).empty(); }

HWND OpenContextMenu(ConsoleSession& session, const PaneKind& kind, MenuKey how, POINT clientPoint) {
    const HWND pane = session.Control(kind.pane);
    // The two keys act on the focused window, so the pane must have the focus already; only the
    // right click is addressed to the pane itself and uses clientPoint.
    switch (how) {
    case MenuKey::ShiftF10: TypeKeys(VK_F10, {VK_SHIFT}); break;
    case MenuKey::AppKey: TypeKey(VK_APPS); break;
    case MenuKey::RightClick:
        PostMessageW(pane, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(clientPoint.x, clientPoint.y));
        PostMessageW(pane, WM_RBUTTONUP, 0, MAKELPARAM(clientPoint.x, clientPoint.y));
        break;
    }
    HWND menu = nullptr;
    WaitUntil([&] {
        const auto menus = TopLevelWindows(L"#32768", session.Process().Id(), true);
        menu = menus.empty() ? nullptr : menus.front();
        return menu != nullptr;
    });
    return menu;
}

bool ChooseByLetter(ConsoleSession& session, wchar_t letter) {
    // The virtual-key codes of letters are their capitals: a small s, 0x73, would be pressed as
    // F4.
    TypeKey(static_cast<UINT>(std::towupper(letter)));
    // True says only that no menu is open any more; what the item did is for the caller to check.
    return WaitUntil([&] { return NoMenuOpen(session.Process().Id()); });
}

std::wstring MinuteStamp() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    wchar_t text[32] = {};
    std::swprintf(text, 32, L"%04u-%02u-%02u-%02u%02u", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute);
    return text;
}

// Callers take a stamp before and after the dialog opens, so a minute that turns in between, 0907
// to 0908, still matches one of them. Without stamps no name matches.
bool IsStampedName(std::wstring_view name, std::wstring_view prefix, const std::vector<std::wstring>& stamps) {
    return std::any_of(stamps.begin(), stamps.end(), [&](const std::wstring& stamp) {
        return name == std::wstring(prefix) + L"-" + stamp + L".txt";
    });
}

HWND WaitForSaveDialog(ConsoleSession& session) { return WaitForOpenDialog(session.Process().Id()); }

std::wstring ProposedName(HWND dialog) { return TextOf(FileNameFieldOf(dialog)); }

::testing::AssertionResult SaveAs(HWND dialog, const std::wstring& path) {
    if (ChooseInFileDialog(dialog, path)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the save dialog's name field reads \""
                                         << Printable(TextOf(FileNameFieldOf(dialog))) << "\", not the path typed";
}

std::vector<std::wstring> NamesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    // The folder must end in a backslash, as the pattern is appended directly. A folder that
    // cannot be searched gives an empty list, the same as one without entries.
    const HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    // The order in which the system lists entries depends on the file system; sorting lets a test
    // compare the list with a fixed one.
    std::sort(names.begin(), names.end());
    return names;
}

// The bytes expected in a saved file: the UTF-8 byte order mark, then the text.
std::string Utf8FileOf(std::wstring_view text) { return "\xEF\xBB\xBF" + TextToBytes(FromWide(text), CP_UTF8); }

} // namespace console_test
