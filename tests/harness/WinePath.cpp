/*
 * Converts paths between the host's form and the Windows form under Wine, and splits Windows
 * paths. Host text is taken as UTF-8 and widened first; the way back asks Wine's own kernel32
 * export, looked up at run time because Windows lacks it.
 */
#include "WinePath.h"

#include <windows.h>

namespace harness {

namespace {

std::wstring WideFromUtf8(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    // The first call measures, the second fills. Empty text has returned above, as the call
    // rejects a length of 0.
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

} // namespace

std::u16string HostPathOf(const std::wstring& windowsPath) {
    using UnixFileName = char*(CDECL*)(const wchar_t*);
    const auto toUnix = reinterpret_cast<UnixFileName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (toUnix == nullptr) {
        return {};
    }
    char* unixName = toUnix(windowsPath.c_str());
    if (unixName == nullptr) {
        return {};
    }
    std::wstring wide = WideFromUtf8(unixName);
    // Wine allocates the name on the process heap and leaves it to the caller to free.
    HeapFree(GetProcessHeap(), 0, unixName);
    // Drive C: comes back through the prefix's link "dosdevices/c:", which points at "drive_c".
    constexpr std::wstring_view kDriveLink = L"/dosdevices/c:/";
    // "/p/dosdevices/c:/tmp/x" becomes "/p/drive_c/tmp/x".
    if (const auto at = wide.find(kDriveLink); at != std::wstring::npos) {
        wide.replace(at, kDriveLink.size(), L"/drive_c/");
    }
    return std::u16string(wide.begin(), wide.end());
}

std::wstring WinePathFromHost(std::string_view hostPath) {
    std::wstring path = WideFromUtf8(hostPath);
    for (wchar_t& c : path) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    const bool hasDrive = path.size() >= 2 && path[1] == L':';
    // A relative path gets no drive: "bin/App.exe" becomes "bin\App.exe".
    if (!hasDrive && !path.empty() && path[0] == L'\\') {
        path.insert(0, L"Z:");
    }
    return path;
}

std::wstring FolderOf(std::wstring_view filePath) {
    const std::size_t slash = filePath.find_last_of(L"\\/");
    if (slash == std::wstring_view::npos) {
        return {};
    }
    return std::wstring(filePath.substr(0, slash + 1));
}

std::wstring FileNameOf(std::wstring_view filePath) {
    const std::size_t slash = filePath.find_last_of(L"\\/");
    // A path that ends in a separator gives an empty name.
    return std::wstring(slash == std::wstring_view::npos ? filePath : filePath.substr(slash + 1));
}

} // namespace harness
