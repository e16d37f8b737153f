#include "winui/PaneFind.h"

#include <algorithm>

std::optional<FoundMatch> FindMatch(std::u16string_view text, std::u16string_view word, TextSpan selection, bool down) {
    if (word.empty() || word.size() > text.size()) return std::nullopt;
    const auto found = [&](std::size_t at, bool wrapped) -> std::optional<FoundMatch> {
        if (at == std::u16string_view::npos) return std::nullopt;
        return FoundMatch{{at, at + word.size()}, wrapped};
    };
    if (down) {
        if (selection.to <= text.size())
            if (auto match = found(text.find(word, selection.to), false)) return match;
        return found(text.find(word), true);
    }
    if (selection.from >= word.size())
        if (auto match = found(text.rfind(word, std::min(selection.from, text.size()) - word.size()), false))
            return match;
    return found(text.rfind(word), true);
}
