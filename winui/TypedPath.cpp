#include "winui/TypedPath.h"

namespace {

bool IsSeparator(char16_t unit) { return unit == u'\\' || unit == u'/'; }

char16_t Lower(char16_t unit) { return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 32) : unit; }

bool EndsWithExtension(std::u16string_view path, std::u16string_view extension) {
    if (path.size() < extension.size() + 1 || path[path.size() - extension.size() - 1] != u'.') return false;
    const std::u16string_view end = path.substr(path.size() - extension.size());
    for (std::size_t at = 0; at < extension.size(); ++at)
        if (Lower(end[at]) != Lower(extension[at])) return false;
    return true;
}

} // namespace

std::u16string TypedPath(std::u16string_view folder, std::u16string_view typed, std::u16string_view extension) {
    std::u16string path;
    const bool hasDrive = typed.size() >= 2 && typed[1] == u':';
    if (hasDrive || (typed.size() >= 2 && IsSeparator(typed[0]) && IsSeparator(typed[1]))) {
        // "C:\..." or "\\server\share\...": a full path.
        path = typed;
    } else if (!typed.empty() && IsSeparator(typed[0])) {
        // "\..." starts at the root of the folder's drive.
        path =
            std::u16string(folder.substr(0, folder.size() >= 2 && folder[1] == u':' ? 2 : 0)) + std::u16string(typed);
    } else {
        path = folder;
        if (!path.empty() && !IsSeparator(path.back())) path += u'\\';
        path += typed;
    }
    if (!extension.empty() && !EndsWithExtension(path, extension)) {
        path += u'.';
        path += extension;
    }
    return path;
}
