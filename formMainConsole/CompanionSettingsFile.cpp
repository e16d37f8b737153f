#include "formMainConsole/CompanionSettingsFile.h"

#include <windows.h>

#include "base/Handles.h"
#include "base/HeldFile.h"
#include "base/WideText.h"
#include "base/WinError.h"
#include "protocol/ProfileFile.h"

namespace {

// What the operator is told of a file behind a byte-order mark that Windows's profile functions do not take for
// one, as the tab reads it; empty for any other file.
std::wstring UnreadMarkWarning(const std::wstring& file, const ProfileFileStart& start) {
    constexpr wchar_t kNotSaved[] = L" olarak yeniden kaydedilene kadar bu sekmedeki ayarlar kaydedilmez.";
    if (start.mark == ProfileMark::Utf16BigEndian)
        return L"Ayarlar dosyası " + file +
               L" UTF-16 big-endian bayt sırası işaretiyle (FE FF) başlıyor. Windows'un ayar dosyası işlevleri bu "
               L"işareti tanımaz ve dosyada hiçbir anahtar bulamaz: hizmet dosyadaki ayarların hiçbirini görmez, "
               L"hepsinin varsayılanıyla çalışır. Sekme de varsayılanları gösteriyor. Dosya ANSI ya da UTF-16 LE "
               L"(Unicode)" +
               kNotSaved;
    if (start.mark != ProfileMark::Utf8) return {};
    const std::wstring unseen = start.unreadSection
                                    ? L": ilk satırdaki [" + AsWide(BytesToText(*start.unreadSection, CP_UTF8)) +
                                          L"] bölümünü hizmet göremez, dosyadaki Türkçe harfleri de yanlış okur."
                                    : std::wstring(L" ve dosyadaki Türkçe harfleri yanlış okur.");
    return L"Ayarlar dosyası " + file +
           L" UTF-8 bayt sırası işaretiyle (EF BB BF) başlıyor. Windows'un ayar dosyası işlevleri bu işareti tanımaz" +
           unseen + L" Dosya ANSI ya da UTF-16" + kNotSaved;
}

} // namespace

TulPathsRead ReadTulPaths(const std::wstring& file) {
    // Held open, shared, while its keys are read: a program that wants the file without sharing waits until the
    // read is done, and one that holds it so now is told here rather than read as a file of defaults.
    const UniqueHandle held = OpenForSharedReading(file);
    const DWORD error = held ? ERROR_SUCCESS : GetLastError();
    if (error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND)
        throw PlatformError(L"Ayarlar dosyası okunamadı: " + file + L"\n" + SystemErrorText(error) +
                            L"\nDosya okunana kadar \"Otomatik Başlatma\" sekmesindeki ayarlar kaydedilmez.");
    // The service reads the file through Windows's profile functions, which take only the UTF-16 little-endian mark
    // for one; the platform the console runs on may read it otherwise, so the file's own first bytes decide.
    const ProfileFileStart start = held ? ReadProfileFileStartOf(file) : ProfileFileStart{};
    // Behind FE FF Windows finds no key, and the service runs on the defaults: the tab shows them.
    return {start.mark == ProfileMark::Utf16BigEndian
                ? ReadCompanionSettings(
                      [](std::u16string_view, std::u16string_view) { return std::optional<std::u16string>(); })
                : ReadCompanionSettings(file),
            UnreadMarkWarning(file, start)};
}

std::wstring TulPathsKeyName(const SettingsEntry& entry) {
    const std::wstring row = AsWide(entry.section);
    return entry.key == u"DosyaYolu" ? row + L" dosya yolu" : row + L" " + AsWide(entry.key);
}
