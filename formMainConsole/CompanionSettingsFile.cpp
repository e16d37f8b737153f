#include "formMainConsole/CompanionSettingsFile.h"

#include <windows.h>

#include "base/Handles.h"
#include "base/WideText.h"
#include "base/WinError.h"

namespace {

// A default that no real value can be, so an absent key and an empty one can be told apart.
constexpr wchar_t kAbsent[] = L"\x1F<absent>";

// The largest value the profile functions hand back whole.
constexpr DWORD kValueChars = 32767;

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

std::wstring TulPathsPath() { return ExecutableFolder() + L"TulPaths.ini"; }

std::optional<std::u16string> ReadProfileKey(const std::wstring& file, std::u16string_view section,
                                             std::u16string_view key) {
    const std::wstring sectionText = AsWide(section), keyText = AsWide(key);
    std::wstring value(kValueChars + 1, L'\0');
    const DWORD length = GetPrivateProfileStringW(
        sectionText.c_str(), keyText.c_str(), kAbsent, value.data(), kValueChars + 1, file.c_str());
    value.resize(length);
    if (value == kAbsent) return std::nullopt;
    return FromWide(value);
}

void WriteProfileKey(const std::wstring& file, std::u16string_view section, std::u16string_view key,
                     std::u16string_view value) {
    const std::wstring sectionText = AsWide(section), keyText = AsWide(key), valueText = AsWide(value);
    if (!WritePrivateProfileStringW(sectionText.c_str(), keyText.c_str(), valueText.c_str(), file.c_str()))
        throw PlatformError(L"Unable to write to " + file);
}

void FlushProfile(const std::wstring& file) { WritePrivateProfileStringW(nullptr, nullptr, nullptr, file.c_str()); }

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
