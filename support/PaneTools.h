#pragma once
// What the operator does with the panes besides reading them: find a word (the system's find dialog, F3 and
// Shift+F3), select all, copy, save a pane as a file, and the console's state for a support request; by keys
// while a pane has the focus and by the pane's context menu.
#include <array>
#include <functional>
#include <optional>
#include <string>

#include <windows.h>
// After windows.h, which WIN32_LEAN_AND_MEAN keeps from including it.
#include <commdlg.h>

#include "protocol/Messages.h"
#include "winui/Form.h"

// The windows the tools work on, handed to them by the window that holds them.
struct PaneWindows {
    // The tabs whose sheets hold the panes: with the focus on them, a pane's keys work on the pane of the tab shown.
    HWND tabs = nullptr;
    std::array<HWND, kPaneCount> panes{}; // the read-only memos, in the order of PaneName
    // Each pane's name, its tab's caption: a saved pane's file is named by it.
    std::array<std::wstring, kPaneCount> names{};
};

class PaneTools {
public:
    // diagnostics: the console's state as text, for the clipboard or a file.
    PaneTools(Form& form, std::function<std::wstring()> diagnostics);
    PaneTools(const PaneTools&) = delete;
    PaneTools& operator=(const PaneTools&) = delete;

    // Once the windows exist.
    void Build(HINSTANCE instance, PaneWindows windows);

    // A key message before the window's keyboard handling: true when it was a pane's shortcut, or F3 in the find
    // dialog.
    bool OnKey(const MSG& msg);
    // The find dialog's message and a pane's context menu; none for any other message.
    std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The not-found balloon's timer is this part's: false for any other.
    bool OnTimer(UINT_PTR id);

    // The console's state put on the clipboard, or saved through the save dialog.
    void CopyDiagnostics();
    void SaveDiagnostics();

    // The window is going away: the find dialog goes first.
    void Stop() noexcept;

private:
    // The pane that window is, or none.
    HWND PaneOf(HWND window) const;
    // The pane of the tab shown, or none.
    HWND ShownPane() const;
    bool InFindDialog(HWND window) const;
    void OpenFind(HWND pane);
    // The next match in the pane, searching down or up with the dialog's word and case.
    void Find(HWND pane, bool down);
    // F3 and Shift+F3: the dialog's direction, or the other one.
    void FindAgain(HWND pane, bool reverse);
    void SayNotFound(HWND pane, const std::wstring& word);
    void HideNotFound();
    // keyboard: at the caret, else at the point (screen coordinates).
    void ShowMenu(HWND pane, std::optional<POINT> at);
    void Copy(HWND pane);
    void SelectAll(HWND pane);
    void SavePane(HWND pane);
    void SaveText(const std::wstring& name, const std::wstring& text);

    Form& form_;
    std::function<std::wstring()> diagnostics_;
    HINSTANCE instance_ = nullptr;
    PaneWindows windows_;
    // The find dialog's request and its word, alive as long as the dialog; the dialog goes with the window.
    FINDREPLACEW find_{};
    std::array<wchar_t, 1024> findWhat_{};
    HWND findDialog_ = nullptr;
    HWND findTarget_ = nullptr; // the pane the dialog searches
    std::wstring lastSearched_;
    UINT findMessage_ = 0;
    HWND notFoundTip_ = nullptr; // a balloon of the window's, made at Build
    HWND notFoundPane_ = nullptr;
    UINT swallowKeyUp_ = 0; // the menu key whose release is not to reach the window's default handling
};
