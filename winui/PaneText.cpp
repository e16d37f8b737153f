#include "winui/PaneText.h"

#include <windowsx.h>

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
    // Pieces in between are never painted: the control shows the old text until the new one is whole.
    SendMessageW(pane, WM_SETREDRAW, FALSE, 0);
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
    SendMessageW(pane, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(pane, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE);
}
