#include "base/ProgramFiles.h"

#include <windows.h>

#include "base/Handles.h"

namespace {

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
