#pragma once
// What a pane's text replacement exchanges, worked out without a window: the span between the longest common
// start and end of the old and new text, widened so that no cut splits a CR LF or a surrogate pair, stretched
// to the end of its paragraph and cut into short pieces.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

// One step: the characters [from, to) of what the pane holds at this step are replaced by with, a part of the
// new text. The steps go in order, each on what the one before left.
struct PaneEdit {
    std::size_t from = 0;
    std::size_t to = 0;
    std::u16string_view with;
};

// The steps that turn shown into text; none when they are equal. The first step replaces the changed span
// with the first piece of its new text, the others insert the further pieces behind it. Each piece ends where
// its last paragraph has grown to pieceLength characters: the control wraps each paragraph anew from the change
// to the paragraph's end, and a long paragraph given in one piece costs it time that grows with the square of
// its length.
std::vector<PaneEdit> PaneEdits(std::u16string_view shown, std::u16string_view text, std::size_t pieceLength = 256);

// What a memo holds once it is given text: the window functions take text up to its first NUL, so a pane
// shows a text with a NUL in it up to there.
std::u16string_view MemoText(std::u16string_view text);

// A span of a pane's text, [from, to), as EM_GETSEL gives a selection.
struct TextSpan {
    std::size_t from = 0;
    std::size_t to = 0;
    bool operator==(const TextSpan&) const = default;
};

// Where a selection of shown stands once the pane holds text: one within the start that both share stays, one within
// the end that both share moves with that end; one that the change touches gives way to the caret at the change's
// start.
TextSpan KeptSelection(std::u16string_view shown, std::u16string_view text, TextSpan selection);
