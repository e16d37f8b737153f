#include "protocol/ProfileFile.h"

#include <windows.h>

#include "base/ProgramFiles.h"
#include "base/WideText.h"
#include "base/WinError.h"

namespace {

// A default that no real value can be, so an absent key and an empty one can be told apart.
constexpr wchar_t kAbsent[] = L"\x1F<absent>";

// Room for most values at the first call; a longer one is asked for again with more.
constexpr DWORD kFirstRoom = 32768;
// Beyond this a value is taken for a damaged file rather than read.
constexpr DWORD kLargestRoom = DWORD{1} << 24;

} // namespace

std::optional<std::u16string> ReadProfileKey(const std::wstring& file, std::u16string_view section,
                                             std::u16string_view key) {
    const std::wstring sectionText = AsWide(section), keyText = AsWide(key);
    std::wstring value;
    // A value that does not fit comes back cut, filling the room to its last character: read it again with
    // twice the room until it fits whole.
    for (DWORD room = kFirstRoom;; room *= 2) {
        if (room > kLargestRoom)
            throw PlatformError(L"Key " + keyText + L" of section " + sectionText + L" in " + file +
                                L" is too long to be read");
        value.assign(room, L'\0');
        const DWORD length =
            GetPrivateProfileStringW(sectionText.c_str(), keyText.c_str(), kAbsent, value.data(), room, file.c_str());
        if (length + 1 < room) {
            value.resize(length);
            break;
        }
    }
    if (value == kAbsent) return std::nullopt;
    return FromWide(value);
}

CompanionSettings ReadCompanionSettings(const std::wstring& file) {
    return LoadCompanionSettings(
        [&](std::u16string_view section, std::u16string_view key) { return ReadProfileKey(file, section, key); },
        [] { return FromWide(GetProgramFilesDir()); });
}
