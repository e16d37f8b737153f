#pragma once
// Replacing the whole text of a read-only, wrapped multi-line EDIT at a cost that follows what changed, not
// the text's length or shape, and a long replacement handed out in steps between the window's messages.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include <windows.h>

#include "winui/PaneSpan.h"

// What a pane holds, and where a replacement handed out in steps stands.
struct PaneText {
    std::wstring shown;                // exactly what the pane holds (empty for a new pane)
    bool underWay = false;             // a replacement has begun and is not done
    bool drawingOff = false;           // and has turned the pane's drawing off until it is done
    std::optional<TextSpan> selection; // the operator's selection while a replacement is under way
};

// Gives the pane text, or a step of the way there: true once the pane holds text up to its first NUL, as the
// window functions take it (MemoText), false when it is to be called again (with this text or a newer one, the
// steps then worked out from what the pane holds). Only the span that changed is exchanged (PaneEdits), in short
// pieces, for at most budget a call (at least one piece); after every piece pane.shown is what the pane was given
// so far. The first visible line stays as before. A selection the operator made stays on its characters when the
// change leaves them alone (KeptSelection); otherwise the caret goes to the start, as WM_SETTEXT leaves it. A
// replacement in several pieces is not painted until it is whole; then only the lines that changed, or the whole
// pane when it took more than one call. Should the pane hold another number of characters than it was given, it
// is given the whole text. The pane needs ES_AUTOVSCROLL, without which the control refuses replacements that
// make more lines than it shows.
bool ReplacePaneText(HWND pane, PaneText& state, std::wstring_view text, std::chrono::steady_clock::duration budget);
