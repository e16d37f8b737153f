#include "winui/ReadOnlyMemo.h"

#include <string_view>

namespace {

// The edit class's own window procedure, which a read-only memo's hands every message on to: the same for every
// memo, as they are all of that class.
WNDPROC editProcedure = nullptr;

// A read-only memo of the framework wants neither Tab nor the keys a dialog gives to the control that takes them
// all: Tab moves on through the window's tab order, Enter and Esc reach its default and cancel buttons. The
// arrows and the page keys still scroll it, and its text can still be selected and copied. Its context menu is
// the form's: the edit control's own offers commands a read-only text has no use for.
// It replaces the memo's window procedure rather than taking comctl32's SetWindowSubclass: under Wine that one
// looks a window property up, a call into the server, for every message the memo gets, and the panes get one for
// every read of their text and every step of a replacement.
LRESULT CALLBACK ReadOnlyMemoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CONTEXTMENU)
        return SendMessageW(GetAncestor(window, GA_ROOT), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), lParam);
    const LRESULT result = CallWindowProcW(editProcedure, window, message, wParam, lParam);
    return message == WM_GETDLGCODE ? result & ~LRESULT{DLGC_WANTTAB | DLGC_WANTALLKEYS} : result;
}

} // namespace

void MakeReadOnlyMemo(HWND memo) {
    editProcedure =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(memo, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ReadOnlyMemoProc)));
}

bool IsReadOnlyMemo(const ControlRow& row) {
    constexpr DWORD kMemo = ES_MULTILINE | ES_READONLY;
    return std::wstring_view(row.className) == L"EDIT" && (row.style & kMemo) == kMemo;
}
