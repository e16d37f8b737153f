#include "winui/PaneText.h"

#include <windowsx.h>

#include "base/Handles.h"
#include "base/WideText.h"
#include "winui/Controls.h"
#include "winui/PaneSpan.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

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

// Applies the piece to the pane and to what is kept as its text, which stays what the pane was given.
void Apply(HWND pane, std::wstring& shown, const PaneEdit& edit) {
    Replace(pane, edit);
    shown.replace(edit.from, edit.to - edit.from, reinterpret_cast<const wchar_t*>(edit.with.data()), edit.with.size());
}

// Applies the pieces in order until the deadline has passed, at least one: true when all are applied.
bool ApplyWithin(HWND pane, std::wstring& shown, const std::vector<PaneEdit>& edits,
                 std::chrono::steady_clock::time_point deadline) {
    std::size_t applied = 0;
    do {
        Apply(pane, shown, edits[applied++]);
    } while (applied < edits.size() && std::chrono::steady_clock::now() < deadline);
    return applied == edits.size();
}

// The view as the call found it, with the operator's selection, else the caret at the start.
void KeepView(HWND pane, int firstLine, std::optional<TextSpan> selection) {
    const TextSpan caret = selection.value_or(TextSpan{});
    SendMessageW(pane, EM_SETSEL, static_cast<WPARAM>(caret.from), static_cast<LPARAM>(caret.to));
    if (const int moved = Edit_GetFirstVisibleLine(pane) - firstLine; moved != 0) Edit_Scroll(pane, -moved, 0);
}

// The changed lines run from the one holding the first change to the end of the changed paragraph, or to the
// bottom when lines came or went; everything when the view moved or a selection went away, and the frame too when
// a scroll bar may have to show another count of lines.
void PaintChangedLines(HWND pane, const std::vector<PaneEdit>& edits, int firstLine, int linesBefore, bool viewKept) {
    const std::size_t head = edits.front().from;
    const std::size_t keptFrom = edits.back().from + edits.back().with.size();
    const int lines = Edit_GetLineCount(pane);
    viewKept = viewKept && Edit_GetFirstVisibleLine(pane) == firstLine;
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

// The end of a replacement that took more than one call: the pane is drawn again, all of it, as what it showed
// may have been painted over meanwhile. Turning drawing on gives the pane back the WS_VISIBLE that turning it off
// took: the tabs hide their sheets, not the panes on them, so a pane behind another tab stays out of sight.
void EndSteps(HWND pane, PaneText& state) {
    if (state.drawingOff) {
        SendMessageW(pane, WM_SETREDRAW, TRUE, 0);
        RedrawWindow(pane, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE);
    }
    state.underWay = false;
    state.drawingOff = false;
}

} // namespace

bool ReplacePaneText(HWND pane, PaneText& state, std::wstring_view text, std::chrono::steady_clock::duration budget) {
    const auto start = std::chrono::steady_clock::now();
    const std::u16string_view given = MemoText(Utf16View(text));
    const std::vector<PaneEdit> edits = PaneEdits(Utf16View(state.shown), given);
    if (edits.empty()) {
        state.selection.reset();
        if (state.underWay) EndSteps(pane, state);
        return true;
    }
    const int firstLine = Edit_GetFirstVisibleLine(pane);
    // The operator's selection, followed through what this call applies; a replacement under way has it kept.
    std::optional<TextSpan> selection = state.selection;
    if (!state.underWay) {
        DWORD selectedFrom = 0, selectedTo = 0;
        SendMessageW(pane, EM_GETSEL, reinterpret_cast<WPARAM>(&selectedFrom), reinterpret_cast<LPARAM>(&selectedTo));
        if (selectedFrom != selectedTo) selection = TextSpan{selectedFrom, selectedTo};
    }
    const bool selected = selection.has_value();
    const std::wstring before = selected ? state.shown : std::wstring();
    const auto follow = [&] {
        if (selection) selection = KeptSelection(Utf16View(before), Utf16View(state.shown), *selection);
        if (selection && selection->from == selection->to && selection->from == 0) selection.reset();
        return selection;
    };
    bool whole = true;
    if (edits.size() == 1 && !state.underWay) {
        // One piece: the control repaints just what changed by itself; should it scroll to the change, the
        // view is scrolled back.
        Apply(pane, state.shown, edits.front());
        KeepView(pane, firstLine, follow());
    } else if (state.underWay) {
        // A later step: the pieces from what the pane holds now to the newest text.
        whole = ApplyWithin(pane, state.shown, edits, start + budget);
        KeepView(pane, firstLine, follow());
        state.selection = whole ? std::nullopt : selection;
        if (whole) EndSteps(pane, state);
    } else {
        const int linesBefore = Edit_GetLineCount(pane);
        // Several pieces: nothing is painted until the new text is whole, and then only the lines that changed;
        // each piece would otherwise scroll the view to its end and back. Turning drawing off drops what was still
        // to be painted, which is kept aside and given back. It also takes WS_VISIBLE from the pane, so a
        // replacement that goes on in later calls keeps its own record of having turned it off.
        const bool drawn = (GetWindowLongPtrW(pane, GWL_STYLE) & WS_VISIBLE) != 0;
        const UniqueRegion unpainted(CreateRectRgn(0, 0, 0, 0));
        const bool hadUnpainted = drawn && GetUpdateRgn(pane, unpainted.Get(), FALSE) > NULLREGION;
        if (drawn) SendMessageW(pane, WM_SETREDRAW, FALSE, 0);
        whole = ApplyWithin(pane, state.shown, edits, start + budget);
        KeepView(pane, firstLine, follow());
        if (!whole) {
            state.underWay = true;
            state.drawingOff = drawn;
            state.selection = selection;
        } else if (drawn) {
            SendMessageW(pane, WM_SETREDRAW, TRUE, 0);
            if (hadUnpainted) InvalidateRgn(pane, unpainted.Get(), TRUE);
            PaintChangedLines(pane, edits, firstLine, linesBefore, !selected);
        }
    }
    // Should the control have taken a piece otherwise than given, the whole text mends it, and what it then
    // holds is what is kept.
    if (static_cast<std::size_t>(GetWindowTextLengthW(pane)) == state.shown.size()) return whole;
    if (state.underWay) EndSteps(pane, state);
    state.selection.reset();
    state.shown.assign(reinterpret_cast<const wchar_t*>(given.data()), given.size());
    const int mendedLine = Edit_GetFirstVisibleLine(pane);
    SetWindowTextW(pane, state.shown.c_str());
    Edit_Scroll(pane, mendedLine - Edit_GetFirstVisibleLine(pane), 0);
    if (static_cast<std::size_t>(GetWindowTextLengthW(pane)) != state.shown.size()) state.shown = WindowText(pane);
    return true;
}
