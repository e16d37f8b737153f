#pragma once
// Finding a word in a pane's text, worked out without a window: the texts come with their case already folded
// when the search ignores case.
#include <optional>
#include <string_view>

#include "winui/PaneSpan.h"

// The match the find dialog's next search selects, from the current selection: searching down, the first match
// that starts at or after the selection's end; searching up, the last that ends at or before its start. With none
// that way the search goes round from the other end of the text. None for an empty word or a text without it.
std::optional<TextSpan> FindMatch(std::u16string_view text, std::u16string_view word, TextSpan selection, bool down);
