#include "winui/PaneSpan.h"

#include <algorithm>

namespace {

bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// True when a cut before text[at] would split a CR LF or a surrogate pair.
bool SplitsUnit(std::u16string_view text, std::size_t at) {
    if (at == 0 || at >= text.size()) return false;
    return (text[at - 1] == u'\r' && text[at] == u'\n') || IsLowSurrogate(text[at]);
}

std::size_t PieceEnd(std::u16string_view text, std::size_t at, std::size_t to, std::size_t pieceLength) {
    std::size_t end = at;
    std::size_t run = 0;
    while (end < to && run < pieceLength) {
        run = text[end] == u'\n' ? 0 : run + 1;
        ++end;
    }
    while (end < to && SplitsUnit(text, end))
        ++end;
    return end;
}

} // namespace

std::vector<PaneEdit> PaneEdits(std::u16string_view shown, std::u16string_view text, std::size_t pieceLength) {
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
    keptFrom = std::min(text.find(u"\r\n", keptFrom), text.size());
    tail = text.size() - keptFrom;
    const std::size_t shownTo = shown.size() - tail;
    std::vector<PaneEdit> edits;
    if (head == shownTo && head == keptFrom) return edits;

    std::size_t at = head;
    std::size_t replaceTo = shownTo; // the old span goes with the first piece
    do {
        const std::size_t end = PieceEnd(text, at, keptFrom, std::max<std::size_t>(pieceLength, 1));
        edits.push_back({at, replaceTo, text.substr(at, end - at)});
        at = end;
        replaceTo = at;
    } while (at < keptFrom);
    return edits;
}

std::u16string_view MemoText(std::u16string_view text) {
    return text.substr(0, std::min(text.find(u'\0'), text.size()));
}

TextSpan KeptSelection(std::u16string_view shown, std::u16string_view text, TextSpan selection) {
    const std::size_t shorter = std::min(shown.size(), text.size());
    const auto head = static_cast<std::size_t>(
        std::mismatch(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(shorter), text.begin()).first -
        shown.begin());
    if (selection.to <= head) return selection;
    const auto tail = static_cast<std::size_t>(
        std::mismatch(shown.rbegin(), shown.rbegin() + static_cast<std::ptrdiff_t>(shorter - head), text.rbegin())
            .first -
        shown.rbegin());
    if (selection.from < shown.size() - tail || selection.to > shown.size()) return TextSpan{head, head};
    const std::size_t moved = text.size() - shown.size();
    return TextSpan{selection.from + moved, selection.to + moved};
}
