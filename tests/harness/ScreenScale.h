#pragma once
// The screen's scale for the programs a test or a bench starts: LogPixels where Windows keeps it, set for the
// programs started while a ScreenScale lives and put back after; and the caller's own thread made to read other
// programs' windows in real pixels.
#include <optional>
#include <vector>

#include <windows.h>

namespace harness {

// The two places Windows keeps the screen's DPI for the programs that start after it is set.
struct DpiKey {
    HKEY root;
    const wchar_t* path;
};
inline const DpiKey kDpiKeys[] = {
    {HKEY_CURRENT_USER, L"Control Panel\\Desktop"},
    {HKEY_LOCAL_MACHINE, L"System\\CurrentControlSet\\Hardware Profiles\\Current\\Software\\Fonts"},
};

// LogPixels set for the programs started while it lives (again by Set, for another scale); what was there before
// is put back after.
class ScreenScale {
public:
    explicit ScreenScale(DWORD dpi) {
        for (const DpiKey& key : kDpiKeys) {
            DWORD value = 0, size = sizeof value;
            const bool had = RegGetValueW(key.root, key.path, L"LogPixels", RRF_RT_REG_DWORD, nullptr, &value, &size) ==
                             ERROR_SUCCESS;
            saved_.push_back(had ? std::optional<DWORD>(value) : std::nullopt);
        }
        Set(dpi);
    }
    ~ScreenScale() {
        for (std::size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i]) {
                Write(kDpiKeys[i], *saved_[i]);
            } else {
                RegDeleteKeyValueW(kDpiKeys[i].root, kDpiKeys[i].path, L"LogPixels");
            }
        }
    }
    ScreenScale(const ScreenScale&) = delete;
    ScreenScale& operator=(const ScreenScale&) = delete;

    void Set(DWORD dpi) {
        for (const DpiKey& key : kDpiKeys)
            Write(key, dpi);
    }

private:
    static void Write(const DpiKey& key, DWORD dpi) {
        RegSetKeyValueW(key.root, key.path, L"LogPixels", REG_DWORD, &dpi, sizeof dpi);
    }
    std::vector<std::optional<DWORD>> saved_;
};

// This thread reads other programs' windows and the screen in real pixels: a thread unaware of DPI is given the
// rectangles of a per-monitor-aware window scaled to 96 DPI (where the system has per-thread awareness, Windows 10
// version 1607 and later).
inline void ReadInRealPixels() {
    using SetContext = HANDLE(WINAPI*)(HANDLE);
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const auto set =
        reinterpret_cast<SetContext>(reinterpret_cast<void*>(GetProcAddress(user32, "SetThreadDpiAwarenessContext")));
    if (set != nullptr) {
        set(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4))); // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
    }
}

} // namespace harness
