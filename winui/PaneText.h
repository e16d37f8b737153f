#pragma once
// Replacing the whole text of a read-only, wrapped multi-line EDIT at a cost that follows what changed, not
// the text's length or shape.
#include <string_view>

#include <windows.h>

// The pane must hold shown (what it was last given) and then shows text, with the same first visible line as
// before and the caret at the start, as WM_SETTEXT leaves it. Only the span between the longest common start
// and end is exchanged, extended to the end of its paragraph and inserted in short pieces: the control wraps
// each paragraph anew from the change to the paragraph's end, and a long paragraph given in one piece costs
// it time that grows with the square of its length. The pane needs ES_AUTOVSCROLL, without which the control
// refuses replacements that make more lines than it shows.
void ReplacePaneText(HWND pane, std::wstring_view shown, std::wstring_view text);
