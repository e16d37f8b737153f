#include "winui/PaneText.h"

#include <windowsx.h>

#include "base/Handles.h"
#include "winui/PaneSpan.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::u16string_view Utf16(std::wstring_view text) { return {reinterpret_cast<const char16_t*>(text.data()), text.size()}; }

// The top of a line in the pane's client coordinates; above the client area for a line scrolled out of view.
int LineTop(HWND pane, int line) {
    const LRESULT position = SendMessageW(pane, EM_POSFROMCHAR, static_cast<WPARAM>(Edit_LineIndex(pane, line)), 0);
    return static_cast<short>(HIWORD(position));
}

void Replace(HWND pane, const PaneEdit& edit) {
    const std::wstring with(reinterpret_cast<const wchar_t*>(edit.with.data()), edit.with.size());
    SendMessageW(pane, EM_SETSEL, static_cast<WPARAM>(edit.from), static_cast<LPARAM>(edit.to));
    SendMessageW(pane, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(with.c_str()));
}

std::wstring TextOf(HWND pane) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(pane)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(pane, text.data(), static_cast<int>(text.size()))));
    return text;
}

void ExchangeSpan(HWND pane, const std::vector<PaneEdit>& edits) {
    const std::size_t head = edits.front().from;
    const std::size_t keptFrom = edits.back().from + edits.back().with.size();
    const int firstLine = Edit_GetFirstVisibleLine(pane);
    if (edits.size() == 1) {
        // One piece: the control repaints just what changed by itself; should it scroll to the change, the
        // view is scrolled back.
        Replace(pane, edits.front());
        SendMessageW(pane, EM_SETSEL, 0, 0);
        if (const int moved = Edit_GetFirstVisibleLine(pane) - firstLine; moved != 0) Edit_Scroll(pane, -moved, 0);
        return;
    }
    const int linesBefore = Edit_GetLineCount(pane);
    DWORD selectedFrom = 0, selectedTo = 0;
    SendMessageW(pane, EM_GETSEL, reinterpret_cast<WPARAM>(&selectedFrom), reinterpret_cast<LPARAM>(&selectedTo));
    // Several pieces: nothing is painted until the new text is whole, and then only the lines that changed; each
    // piece would otherwise scroll the view to its end and back. Turning drawing off drops what was still to be
    // painted, which is kept aside and given back.
    const bool drawn = (GetWindowLongPtrW(pane, GWL_STYLE) & WS_VISIBLE) != 0;
    const UniqueRegion unpainted(CreateRectRgn(0, 0, 0, 0));
    const bool hadUnpainted = drawn && GetUpdateRgn(pane, unpainted.Get(), FALSE) > NULLREGION;
    if (drawn) SendMessageW(pane, WM_SETREDRAW, FALSE, 0);
    for (const PaneEdit& edit : edits)
        Replace(pane, edit);
    SendMessageW(pane, EM_SETSEL, 0, 0);
    Edit_Scroll(pane, firstLine - Edit_GetFirstVisibleLine(pane), 0);
    if (!drawn) return;
    SendMessageW(pane, WM_SETREDRAW, TRUE, 0);
    if (hadUnpainted) InvalidateRgn(pane, unpainted.Get(), TRUE);

    // The changed lines run from the one holding the first change to the end of the changed paragraph, or to
    // the bottom when lines came or went; everything when the view moved or a selection went away, and the frame
    // too when a scroll bar may have to show another count of lines.
    const int lines = Edit_GetLineCount(pane);
    const bool viewKept = Edit_GetFirstVisibleLine(pane) == firstLine && selectedFrom == selectedTo;
    if (!viewKept || (lines != linesBefore && (GetWindowLongPtrW(pane, GWL_STYLE) & WS_VSCROLL) != 0)) {
        RedrawWindow(pane, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE);
        return;
    }
    RECT changed;
    GetClientRect(pane, &changed);
    changed.top =
        std::max(changed.top, static_cast<LONG>(LineTop(pane, Edit_LineFromChar(pane, static_cast<int>(head)))));
    const int lastChanged = Edit_LineFromChar(pane, static_cast<int>(keptFrom));
    if (lines == linesBefore && lastChanged + 1 < lines)
        changed.bottom = std::min(changed.bottom, static_cast<LONG>(LineTop(pane, lastChanged + 1)));
    if (changed.top < changed.bottom) InvalidateRect(pane, &changed, TRUE);
}

} // namespace

void ReplacePaneText(HWND pane, std::wstring& shown, std::wstring_view text) {
    const std::u16string_view given = MemoText(Utf16(text));
    const std::vector<PaneEdit> edits = PaneEdits(Utf16(shown), given);
    if (edits.empty()) return;
    ExchangeSpan(pane, edits);
    shown.assign(reinterpret_cast<const wchar_t*>(given.data()), given.size());
    // Should the control have taken a piece otherwise than given, the whole text mends it, and what it then
    // holds is what is kept.
    if (static_cast<std::size_t>(GetWindowTextLengthW(pane)) == shown.size()) return;
    const int firstLine = Edit_GetFirstVisibleLine(pane);
    SetWindowTextW(pane, shown.c_str());
    Edit_Scroll(pane, firstLine - Edit_GetFirstVisibleLine(pane), 0);
    if (static_cast<std::size_t>(GetWindowTextLengthW(pane)) != shown.size()) shown = TextOf(pane);
}
