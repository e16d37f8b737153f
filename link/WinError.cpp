#include "link/WinError.h"

#include <winsock2.h>
#include <windows.h>

namespace {

std::string ToUtf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring FromUtf8(const char* text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (size <= 1) return {};
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), size);
    out.resize(static_cast<std::size_t>(size) - 1);
    return out;
}

} // namespace

std::wstring FailureText(const std::exception& failure) {
    if (const auto* platform = dynamic_cast<const PlatformError*>(&failure)) return platform->Message();
    std::wstring text = FromUtf8(failure.what());
    return text.empty() ? L"Unknown error" : text;
}

PlatformError::PlatformError(std::wstring message) : message_(std::move(message)), narrow_(ToUtf8(message_)) {}

std::wstring SystemErrorText(unsigned long code) {
    wchar_t* buffer = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr,
                       code,
                       0,
                       reinterpret_cast<wchar_t*>(&buffer),
                       0,
                       nullptr);
    std::wstring text = length ? std::wstring(buffer, length) : std::wstring();
    LocalFree(buffer);
    while (!text.empty() &&
           (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' || text.back() == L'.'))
        text.pop_back();
    if (text.empty()) text = L"System error";
    return text;
}

void ThrowSystemError(std::wstring_view what, unsigned long code) {
    std::wstring message(what);
    message += L": ";
    message += SystemErrorText(code);
    message += L" (" + std::to_wstring(code) + L")";
    throw PlatformError(std::move(message));
}

void ThrowLastError(std::wstring_view what) { ThrowSystemError(what, GetLastError()); }

void ThrowLastSocketError(std::wstring_view what) {
    ThrowSystemError(what, static_cast<unsigned long>(WSAGetLastError()));
}
