#pragma once
// Replacing the whole text of a read-only, wrapped multi-line EDIT at a cost that follows what changed, not
// the text's length or shape.
#include <string>
#include <string_view>

#include <windows.h>

// shown is what the pane holds, as the call before left it (empty for a new pane); the pane is given text and
// shown becomes what the pane holds now: text up to its first NUL, as the window functions take it (MemoText).
// The first visible line stays as before and the caret goes to the start, as WM_SETTEXT leaves it. Only the
// span that changed is exchanged (PaneEdits), in short pieces; should the pane then hold another number of
// characters than it was given, it is given the whole text. The pane needs ES_AUTOVSCROLL, without which the
// control refuses replacements that make more lines than it shows.
void ReplacePaneText(HWND pane, std::wstring& shown, std::wstring_view text);
