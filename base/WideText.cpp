#include "base/WideText.h"

#include "base/WinError.h"

std::wstring AsWide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

std::u16string FromWide(std::wstring_view text) { return std::u16string(text.begin(), text.end()); }

std::u16string BytesToText(std::string_view bytes, UINT codePage) {
    if (bytes.empty()) return {};
    const int inLength = static_cast<int>(bytes.size());
    const int size = MultiByteToWideChar(codePage, 0, bytes.data(), inLength, nullptr, 0);
    if (size <= 0) ThrowLastError(L"Baytlardan metne çevirme");
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), inLength, out.data(), size);
    return FromWide(out);
}

std::string TextToBytes(std::u16string_view text, UINT codePage) {
    if (text.empty()) return {};
    const std::wstring wide = AsWide(text);
    const int inLength = static_cast<int>(wide.size());
    const int size = WideCharToMultiByte(codePage, 0, wide.data(), inLength, nullptr, 0, nullptr, nullptr);
    if (size <= 0) ThrowLastError(L"Metinden baytlara çevirme");
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), inLength, out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring ExecutablePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) ThrowLastError(L"GetModuleFileName");
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path;
}

std::wstring ExecutableFolder() {
    const std::wstring path = ExecutablePath();
    return path.substr(0, path.find_last_of(L'\\') + 1);
}
