#pragma once
// The three panes as an operator works with them, for the tests of finding, copying and saving: the focus put
// into a pane by a click, the find dialog filled in and pressed, the pane's context menu opened by its keys or
// the mouse, the save dialog answered, and the texts the service pushes.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include <windows.h>

#include <gtest/gtest.h>

#include "ConsoleSession.h"
#include "WindowProbe.h"

namespace console_test {

struct PaneKind {
    const char* name;       // for test names and messages
    const wchar_t* pane;    // designer name
    int tab;                // the tab that shows it
    const char16_t* tag;    // the service's message for it
    const wchar_t* caption; // the pane's part of a proposed file name: its tab's caption
};

inline constexpr PaneKind kClients{"Clients", L"Memo1", 0, u"MAINMEMO:", L"Bağlantılar"};
inline constexpr PaneKind kPorts{"Ports", L"Memo3", 1, u"PORTMEMO:", L"Dinleme Portları"};
inline constexpr PaneKind kLog{"Log", L"MemoLog", 2, u"LOGMEMO:", L"Log"};
inline constexpr PaneKind kPaneKinds[] = {kClients, kPorts, kLog};

// A text as the service sends it: its Turkish letters in the Turkish code page, whose bytes read in the Western
// one (this system's) give Ð Ý Þ ð ý þ for Ğ İ Ş ğ ı ş; the console repairs them.
std::u16string AsServiceSends(std::wstring_view text);
// The service pushes payload (sent in the Western code page) to the pane; true once the pane shows shown.
bool PushPayload(ConsoleSession& session, const PaneKind& kind, std::u16string_view payload, std::wstring_view shown);
// The service pushes a text that the pane is to show as it is (CR LF line breaks).
inline bool Push(ConsoleSession& session, const PaneKind& kind, std::wstring_view shown) {
    return PushPayload(session, kind, AsServiceSends(shown), shown);
}

// Shows the pane's tab, brings the console to the front and clicks into the pane near its top left corner, as
// the operator gets into a pane that Tab does not reach; then sets the selection when one is given.
::testing::AssertionResult FocusPane(ConsoleSession& session, const PaneKind& kind,
                                     std::optional<harness::Selection> selection = std::nullopt);
// The console in front again (as a click on its caption brings it) with the keyboard focus back in the pane.
::testing::AssertionResult BackToPane(ConsoleSession& session, const PaneKind& kind);
// The designer name of the control that has the console's focus, for failure messages.
std::wstring FocusName(HWND main);

// The pane's selection, waited for; says what it was instead.
::testing::AssertionResult SelectionBecomes(HWND pane, harness::Selection expected,
                                            std::chrono::milliseconds timeout = harness::kPatience);

// Ctrl+F typed; the find dialog, once it is in front.
HWND OpenFindDialog(ConsoleSession& session);
// The find dialog filled in as the operator does it: "match case" and the direction clicked to what is wanted,
// then the word typed over what the "find what" field held.
::testing::AssertionResult FillFindDialog(HWND dialog, std::wstring_view word, bool matchCase, bool up);
// Cancel pressed; true once the dialog is gone.
bool CloseFindDialog(HWND dialog);

// A visible balloon of the process (a tooltips_class32 window with TTS_BALLOON) that says text; nullptr if none.
HWND VisibleBalloonSaying(DWORD processId, std::wstring_view text);
// Any visible balloon of the process.
bool AnyBalloonVisible(DWORD processId);

// How the operator opens a pane's context menu.
enum class MenuKey { ShiftF10, AppKey, RightClick };
// The menu opened on the focused pane; nullptr when none came. The right click lands at clientPoint.
HWND OpenContextMenu(ConsoleSession& session, const PaneKind& kind, MenuKey how, POINT clientPoint = {40, 6});
// An item chosen by its accelerator letter; true once the menu has gone.
bool ChooseByLetter(ConsoleSession& session, wchar_t letter);
bool NoMenuOpen(DWORD processId);

// The local time as a proposed file name gives it: "2026-12-17-1403".
std::wstring MinuteStamp();
// True when name is "<prefix>-<stamp>.txt" for a stamp of one of stamps.
bool IsStampedName(std::wstring_view name, std::wstring_view prefix, const std::vector<std::wstring>& stamps);

// The save dialog: waited for, its proposed name read, a full path typed into its name field and Save pressed.
HWND WaitForSaveDialog(ConsoleSession& session);
std::wstring ProposedName(HWND dialog);
::testing::AssertionResult SaveAs(HWND dialog, const std::wstring& path);

// The names in a folder (files and folders, without "." and ".."), sorted.
std::vector<std::wstring> NamesIn(const std::wstring& folder);
// What a saved pane's file holds: the UTF-8 byte-order mark, then the text in UTF-8.
std::string Utf8FileOf(std::wstring_view text);

} // namespace console_test
