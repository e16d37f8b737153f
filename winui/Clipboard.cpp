#include "winui/Clipboard.h"

#include <cstring>

#include "base/WinError.h"

namespace {

struct OpenClipboardScope {
    OpenClipboardScope(const OpenClipboardScope&) = delete;
    OpenClipboardScope& operator=(const OpenClipboardScope&) = delete;
    explicit OpenClipboardScope(HWND owner) {
        // Another program may hold the clipboard for a moment.
        for (int attempt = 0; !OpenClipboard(owner); ++attempt) {
            if (attempt == 10) ThrowLastError(L"Pano açılamadı");
            Sleep(20);
        }
    }
    ~OpenClipboardScope() { CloseClipboard(); }
};

} // namespace

void PutTextOnClipboard(HWND owner, std::wstring_view text) {
    const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory) ThrowLastError(L"Pano için bellek ayrılamadı");
    void* at = GlobalLock(memory);
    if (!at) {
        GlobalFree(memory);
        ThrowLastError(L"Pano için bellek ayrılamadı");
    }
    std::memcpy(at, text.data(), text.size() * sizeof(wchar_t));
    static_cast<wchar_t*>(at)[text.size()] = L'\0';
    GlobalUnlock(memory);
    try {
        const OpenClipboardScope open(owner);
        if (!EmptyClipboard()) ThrowLastError(L"Pano boşaltılamadı");
        // The clipboard owns the memory once it has taken it.
        if (!SetClipboardData(CF_UNICODETEXT, memory)) ThrowLastError(L"Metin panoya konamadı");
    } catch (...) {
        GlobalFree(memory);
        throw;
    }
}
