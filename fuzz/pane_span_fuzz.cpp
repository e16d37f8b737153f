// Any two texts a pane can be given one after the other: the steps worked out for the change, applied in order
// to the old text, must give the new text, and no step may cut a CR LF or a surrogate pair.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "winui/PaneSpan.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool SplitsUnit(std::u16string_view text, std::size_t at) {
    if (at == 0 || at >= text.size()) return false;
    return (text[at - 1] == u'\r' && text[at] == u'\n') || (text[at] >= 0xDC00 && text[at] <= 0xDFFF);
}

// Bytes 0 to 7 stand for the units that make cuts hard; the others for themselves.
char16_t Unit(std::uint8_t byte) {
    constexpr char16_t kHard[] = {u'\r', u'\n', 0xD83D, 0xDE00, 0xDBFF, 0xDFFF, 0, u' '};
    return byte < 8 ? kHard[byte] : static_cast<char16_t>(byte);
}

std::u16string Text(const std::uint8_t* data, std::size_t size) {
    std::u16string text;
    text.reserve(size);
    for (std::size_t i = 0; i < size; ++i)
        text += Unit(data[i]);
    return text;
}

void Check(std::u16string_view shown, std::u16string_view text, std::size_t pieceLength) {
    std::u16string held(shown);
    for (const PaneEdit& edit : PaneEdits(shown, text, pieceLength)) {
        Require(edit.from <= edit.to && edit.to <= held.size());
        Require(!SplitsUnit(held, edit.from) && !SplitsUnit(held, edit.to));
        held.replace(edit.from, edit.to - edit.from, edit.with);
        Require(!SplitsUnit(held, edit.from) && !SplitsUnit(held, edit.from + edit.with.size()));
    }
    Require(held == text);
    const std::u16string_view memo = MemoText(text);
    Require(memo.find(u'\0') == std::u16string_view::npos && text.starts_with(memo));
    Require(memo.size() == text.size() || text[memo.size()] == u'\0');
}

} // namespace

// The first byte chooses the piece length and the form: two texts of their own, split where the second byte
// says, or (for an odd first byte) an old text and the new one made from it by replacing one span with the rest,
// the form of almost every real push.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const std::size_t pieceLength = 1 + (data[0] >> 1) % 300;
    const bool edited = (data[0] & 1) != 0;
    const std::size_t rest = size - 4;
    const std::size_t split = rest * data[1] / 255;
    const std::u16string first = Text(data + 4, split);
    const std::u16string second = Text(data + 4 + split, rest - split);
    if (!edited) {
        Check(first, second, pieceLength);
        Check(second, first, pieceLength);
        return 0;
    }
    const std::size_t from = first.size() * data[2] / 255;
    const std::size_t to = from + (first.size() - from) * data[3] / 255;
    const std::u16string changed = first.substr(0, from) + second + first.substr(to);
    Check(first, changed, pieceLength);
    Check(changed, first, pieceLength);
    return 0;
}
