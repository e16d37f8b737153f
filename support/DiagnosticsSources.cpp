#include "support/DiagnosticsSources.h"

#include <windows.h>

#include <cstring>

#include "base/HeldFile.h"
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
        const UniqueHandle file = OpenForSharedReading(path);
        if (!file) {
            const DWORD code = GetLastError();
            facts.failure = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND
                                ? u"yok"
                                : u"okunamadı: " + FromWide(SystemErrorText(code));
            return facts;
        }
    }
    try {
        // As the console reads the file for use: what its byte-order mark hides from Windows is left out.
        const ProfileFileStart start = ReadProfileFileStartOf(path);
        facts.sections.emplace();
        for (ProfileSection& section : ReadProfileSections(path))
            (start.Hides(section.name) ? facts.unread : *facts.sections).push_back(std::move(section));
        if (start.mark == ProfileMark::Utf16BigEndian)
            facts.unreadMark =
                u"UTF-16 big-endian bayt sırası işareti (FE FF): Windows dosyada hiçbir anahtar bulamaz, varsayılanlar "
                u"geçerli";
        else if (start.unreadSection)
            facts.unreadMark = u"UTF-8 bayt sırası işareti (EF BB BF): Windows ilk satırdaki [" +
                               BytesToText(*start.unreadSection, CP_UTF8) +
                               u"] bölümünü bulamaz, o bölümün varsayılanları geçerli";
    } catch (const std::exception& failure) {
        facts.failure = u"ayrıştırılamadı: " + FromWide(FailureText(failure));
    }
    return facts;
}
