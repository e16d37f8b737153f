#include "winui/PaneFind.h"

#include <algorithm>

std::optional<TextSpan> FindMatch(std::u16string_view text, std::u16string_view word, TextSpan selection, bool down) {
    if (word.empty() || word.size() > text.size()) return std::nullopt;
    const auto found = [&](std::size_t at) -> std::optional<TextSpan> {
        if (at == std::u16string_view::npos) return std::nullopt;
        return TextSpan{at, at + word.size()};
    };
    if (down) {
        if (selection.to <= text.size())
            if (auto match = found(text.find(word, selection.to))) return match;
        return found(text.find(word));
    }
    if (selection.from >= word.size())
        if (auto match = found(text.rfind(word, std::min(selection.from, text.size()) - word.size()))) return match;
    return found(text.rfind(word));
}
