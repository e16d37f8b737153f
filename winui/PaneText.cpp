#include "winui/PaneText.h"

#include <windowsx.h>

#include "base/Handles.h"

#include <algorithm>
#include <string>

namespace {

// Short enough that wrapping one piece stays cheap, long enough that the calls' own cost stays small.
constexpr std::size_t kPieceLength = 256;

bool IsLowSurrogate(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// True when a cut before text[at] would split a CR LF or a surrogate pair.
bool SplitsUnit(std::wstring_view text, std::size_t at) {
    if (at == 0 || at >= text.size()) return false;
    return (text[at - 1] == L'\r' && text[at] == L'\n') || IsLowSurrogate(text[at]);
}

// A piece of text[at, to) ends where its last paragraph has grown to kPieceLength characters; short lines
// go in together.
std::size_t PieceEnd(std::wstring_view text, std::size_t at, std::size_t to) {
    std::size_t end = at;
    std::size_t run = 0;
    while (end < to && run < kPieceLength) {
        run = text[end] == L'\n' ? 0 : run + 1;
        ++end;
    }
    while (end < to && SplitsUnit(text, end))
        ++end;
    return end;
}

// The top of a line in the pane's client coordinates; above the client area for a line scrolled out of view.
int LineTop(HWND pane, int line) {
    const LRESULT position = SendMessageW(pane, EM_POSFROMCHAR, static_cast<WPARAM>(Edit_LineIndex(pane, line)), 0);
    return static_cast<short>(HIWORD(position));
}

void Replace(HWND pane, std::size_t from, std::size_t to, const std::wstring& with) {
    SendMessageW(pane, EM_SETSEL, static_cast<WPARAM>(from), static_cast<LPARAM>(to));
    SendMessageW(pane, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(with.c_str()));
}

} // namespace

void ReplacePaneText(HWND pane, std::wstring_view shown, std::wstring_view text) {
    const std::size_t shorter = std::min(shown.size(), text.size());
    std::size_t head = 0;
    while (head < shorter && shown[head] == text[head])
        ++head;
    std::size_t tail = 0;
    while (tail < shorter - head && shown[shown.size() - 1 - tail] == text[text.size() - 1 - tail])
        ++tail;
    while (head > 0 && (SplitsUnit(text, head) || SplitsUnit(shown, head)))
        --head;
    // The kept end starts at a line break, so that nothing of the changed paragraph follows an insertion.
    std::size_t keptFrom = text.size() - tail;
    keptFrom = std::min(text.find(L"\r\n", keptFrom), text.size());
    tail = text.size() - keptFrom;
    const std::size_t shownTo = shown.size() - tail;
    if (head == shownTo && head == keptFrom) return;

    const int firstLine = Edit_GetFirstVisibleLine(pane);
    if (PieceEnd(text, head, keptFrom) == keptFrom) {
        // One piece: the control repaints just what changed by itself; should it scroll to the change, the
        // view is scrolled back.
        Replace(pane, head, shownTo, std::wstring(text.substr(head, keptFrom - head)));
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
    std::size_t at = head;
    std::size_t replaceTo = shownTo; // the old span goes with the first piece
    do {
        const std::size_t end = PieceEnd(text, at, keptFrom);
        Replace(pane, at, replaceTo, std::wstring(text.substr(at, end - at)));
        at = end;
        replaceTo = at;
    } while (at < keptFrom);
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
