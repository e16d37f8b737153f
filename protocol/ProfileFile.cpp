#include "protocol/ProfileFile.h"

#include <windows.h>

#include "base/Handles.h"
#include "base/WideText.h"
#include "base/WinError.h"

namespace {

// A default that no real value can be, so an absent key and an empty one can be told apart.
constexpr wchar_t kAbsent[] = L"\x1F<absent>";

// Room for most values at the first call; a longer one is asked for again with more.
constexpr DWORD kFirstRoom = 32768;
// Beyond this a value is taken for a damaged file rather than read.
constexpr DWORD kLargestRoom = DWORD{1} << 24;

std::wstring ReadRegistryText(HKEY key, const wchar_t* name) {
    DWORD bytes = 0;
    if (RegGetValueW(key, nullptr, name, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) != ERROR_SUCCESS) return {};
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (RegGetValueW(key, nullptr, name, RRF_RT_REG_SZ, nullptr, text.data(), &bytes) != ERROR_SUCCESS) return {};
    text.resize(wcsnlen(text.c_str(), text.size()));
    return text;
}

} // namespace

std::optional<std::u16string> ReadProfileKey(const std::wstring& file, std::u16string_view section,
                                             std::u16string_view key) {
    const std::wstring sectionText = AsWide(section), keyText = AsWide(key);
    std::wstring value;
    // A value that does not fit comes back cut, filling the room to its last character: read it again with
    // twice the room until it fits whole.
    for (DWORD room = kFirstRoom;; room *= 2) {
        if (room > kLargestRoom)
            throw PlatformError(file + L" dosyasının " + sectionText + L" bölümündeki " + keyText +
                                L" anahtarı okunamayacak kadar uzun");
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

std::wstring GetProgramFilesDir() {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(
            HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0, KEY_QUERY_VALUE, &opened) !=
        ERROR_SUCCESS)
        return {};
    const UniqueRegistryKey key(opened);
    std::wstring dir = ReadRegistryText(key.Get(), L"ProgramFilesDir (x86)");
    if (dir.empty()) dir = ReadRegistryText(key.Get(), L"ProgramFilesDir");
    return dir;
}

CompanionSettings ReadCompanionSettings(const std::wstring& file) {
    return LoadCompanionSettings(
        [&](std::u16string_view section, std::u16string_view key) { return ReadProfileKey(file, section, key); },
        [] { return FromWide(GetProgramFilesDir()); });
}
