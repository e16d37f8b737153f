#include "support/DiagnosticsSources.h"

#include <windows.h>

#include <cstring>

#include "base/Handles.h"
#include "base/WideText.h"
#include "base/WinError.h"
#include "protocol/ProfileFile.h"

namespace {

std::u16string Number(unsigned value) { return FromWide(std::to_wstring(value)); }

} // namespace

FileVersion ExecutableFileVersion() {
    const HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(VS_VERSION_INFO), MAKEINTRESOURCEW(16));
    const HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const auto* bytes = loaded ? static_cast<const unsigned char*>(LockResource(loaded)) : nullptr;
    // VS_VERSIONINFO: three WORDs, the key "VS_VERSION_INFO" with its NUL, padding to a DWORD, then the fixed part.
    constexpr std::size_t kFixedAt = (3 * sizeof(WORD) + sizeof(L"VS_VERSION_INFO") + 3) & ~std::size_t{3};
    if (!bytes || SizeofResource(nullptr, found) < kFixedAt + sizeof(VS_FIXEDFILEINFO)) return {};
    VS_FIXEDFILEINFO fixed;
    std::memcpy(&fixed, bytes + kFixedAt, sizeof fixed);
    if (fixed.dwSignature != 0xFEEF04BD) return {};
    return {Number(HIWORD(fixed.dwFileVersionMS)) + u"." + Number(LOWORD(fixed.dwFileVersionMS)) + u"." +
                Number(HIWORD(fixed.dwFileVersionLS)),
            Number(LOWORD(fixed.dwFileVersionLS))};
}

SettingsFileFacts ReadSettingsFileFacts(const std::wstring& path) {
    SettingsFileFacts facts{FromWide(path), std::nullopt, {}};
    // The profile functions take a file that is not there or cannot be opened for an empty one: an open tells which.
    {
        const UniqueHandle file(CreateFileW(path.c_str(),
                                            GENERIC_READ,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr,
                                            OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL,
                                            nullptr));
        if (!file) {
            const DWORD code = GetLastError();
            facts.failure = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND
                                ? u"yok"
                                : u"okunamadı: " + FromWide(SystemErrorText(code));
            return facts;
        }
    }
    try {
        facts.sections = ReadProfileSections(path);
    } catch (const std::exception& failure) {
        facts.failure = u"ayrıştırılamadı: " + FromWide(FailureText(failure));
    }
    return facts;
}
