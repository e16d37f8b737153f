#include "protocol/ProfileMark.h"

namespace {

// The blanks of the profile functions: tab, LF, vertical tab, form feed, CR, ^Z (an old end-of-file mark) and space.
bool IsBlank(char32_t c) { return (c >= 0x09 && c <= 0x0D) || c == 0x1A || c == 0x20; }

template <typename Text>
Text TrimBlanks(Text text) {
    while (!text.empty() && IsBlank(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

char32_t AsciiLower(char32_t c) { return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c; }

// The name in UTF-8, as the file holds it; a lone surrogate, which no file's name can be, as U+FFFD.
std::string Utf8(std::u16string_view text) {
    std::string bytes;
    for (std::size_t at = 0; at < text.size(); ++at) {
        char32_t c = text[at];
        if (c >= 0xD800 && c <= 0xDBFF && at + 1 < text.size() && text[at + 1] >= 0xDC00 && text[at + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++at] - 0xDC00u);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        if (c < 0x80) {
            bytes += static_cast<char>(c);
        } else if (c < 0x800) {
            bytes += static_cast<char>(0xC0 | (c >> 6));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            bytes += static_cast<char>(0xE0 | (c >> 12));
            bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            bytes += static_cast<char>(0xF0 | (c >> 18));
            bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return bytes;
}

} // namespace

bool ProfileFileStart::Hides(std::u16string_view section) const {
    if (mark == ProfileMark::Utf16BigEndian) return true;
    if (!unreadSection) return false;
    const std::string asked = Utf8(TrimBlanks(section));
    if (asked.size() != unreadSection->size()) return false;
    for (std::size_t at = 0; at < asked.size(); ++at)
        if (AsciiLower(static_cast<unsigned char>(asked[at])) !=
            AsciiLower(static_cast<unsigned char>((*unreadSection)[at])))
            return false;
    return true;
}

ProfileFileStart ReadProfileFileStart(std::string_view bytes) {
    if (bytes.starts_with(kUtf16LittleEndianMark)) return {ProfileMark::Utf16LittleEndian, std::nullopt};
    if (bytes.starts_with(kUtf16BigEndianMark)) return {ProfileMark::Utf16BigEndian, std::nullopt};
    if (bytes.starts_with(kUtf8Mark)) return {ProfileMark::Utf8, FirstLineSection(bytes.substr(kUtf8Mark.size()))};
    return {};
}

std::optional<std::string> FirstLineSection(std::string_view text) {
    const std::string_view line = TrimBlanks(text.substr(0, text.find_first_of("\r\n")));
    if (!line.starts_with('[')) return std::nullopt;
    const std::size_t close = line.rfind(']');
    if (close == std::string_view::npos) return std::nullopt;
    return std::string(TrimBlanks(line.substr(1, close - 1)));
}
