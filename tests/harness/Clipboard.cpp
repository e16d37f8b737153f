#include "Clipboard.h"

#include <cstring>

#include <windows.h>

namespace harness {

namespace {

// The clipboard is one for the whole session: another process may hold it open for a moment.
bool OpenClipboardWithin(std::chrono::milliseconds timeout) {
    return WaitUntil([] { return OpenClipboard(nullptr) != FALSE; }, timeout, 10ms);
}

} // namespace

std::optional<std::wstring> ClipboardText(std::chrono::milliseconds timeout) {
    if (!OpenClipboardWithin(timeout)) return std::nullopt;
    std::optional<std::wstring> text;
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT); data != nullptr) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data)); chars != nullptr) {
            const std::size_t capacity = GlobalSize(data) / sizeof(wchar_t);
            std::size_t length = 0;
            while (length < capacity && chars[length] != L'\0')
                ++length;
            text.emplace(chars, length);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

bool PutClipboardText(std::wstring_view text, std::chrono::milliseconds timeout) {
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (memory == nullptr) return false;
    auto* chars = static_cast<wchar_t*>(GlobalLock(memory));
    std::memcpy(chars, text.data(), text.size() * sizeof(wchar_t));
    chars[text.size()] = L'\0';
    GlobalUnlock(memory);
    if (!OpenClipboardWithin(timeout)) {
        GlobalFree(memory);
        return false;
    }
    EmptyClipboard();
    const bool put = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    CloseClipboard();
    if (!put) GlobalFree(memory);
    return put;
}

std::optional<std::wstring> WaitForClipboardChange(std::wstring_view before, std::chrono::milliseconds timeout) {
    std::optional<std::wstring> now;
    if (WaitUntil(
            [&] {
                now = ClipboardText(100ms);
                return now && *now != before;
            },
            timeout,
            50ms))
        return now;
    return std::nullopt;
}

} // namespace harness
