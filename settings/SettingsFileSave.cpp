#include "settings/SettingsFileSave.h"

#include <windows.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "base/Handles.h"
#include "base/HeldFile.h"
#include "base/WideText.h"
#include "base/WinError.h"
#include "protocol/ProfileFile.h"
#include "protocol/ProfileMark.h"

namespace {

[[noreturn]] void ThrowUnableToWrite(const std::wstring& file) { throw PlatformError(L"Unable to write to " + file); }

// The profile functions give up what they hold of the file (Wine keeps a parsed copy of recent files and
// writes it back at this call), so that the next call reads the file from the disk.
void ReleaseProfile(const std::wstring& file) { WritePrivateProfileStringW(nullptr, nullptr, nullptr, file.c_str()); }

// An existing file (or folder, with FILE_FLAG_BACKUP_SEMANTICS) opened without keeping anyone else out of it.
UniqueHandle OpenShared(const std::wstring& path, DWORD access, DWORD flags = FILE_ATTRIBUTE_NORMAL) {
    return UniqueHandle(CreateFileW(path.c_str(),
                                    access,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr,
                                    OPEN_EXISTING,
                                    flags,
                                    nullptr));
}

// OpenShared, waiting out a moment in which another program holds the file.
UniqueHandle OpenSharedOnceFree(const std::wstring& path, DWORD access, const PauseBetweenAttempts& pause,
                                DWORD flags = FILE_ATTRIBUTE_NORMAL) {
    UniqueHandle handle;
    RetryWhileHeld(
        path,
        [&] {
            handle = OpenShared(path, access, flags);
            return static_cast<bool>(handle);
        },
        pause);
    return handle;
}

// True when the text comes back unchanged from the system's ANSI code page; a character it cannot hold comes
// back as a best fit ("O" for "Ω") or as "?".
bool AnsiHolds(std::wstring_view text) {
    if (text.empty()) return true;
    const int length = static_cast<int>(text.size());
    const int bytes = WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return false;
    std::string narrow(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), length, narrow.data(), bytes, nullptr, nullptr);
    const int chars = MultiByteToWideChar(CP_ACP, 0, narrow.data(), bytes, nullptr, 0);
    if (chars <= 0) return false;
    std::wstring back(static_cast<std::size_t>(chars), L'\0');
    MultiByteToWideChar(CP_ACP, 0, narrow.data(), bytes, back.data(), chars);
    return back == text;
}

// The first character of the value (one or two code units) that the ANSI code page does not hold; empty when
// it holds them all.
std::wstring FirstCharacterNotHeld(std::wstring_view value) {
    if (AnsiHolds(value)) return {};
    for (std::size_t at = 0; at < value.size();) {
        const std::size_t units = IS_HIGH_SURROGATE(value[at]) && at + 1 < value.size() ? 2 : 1;
        const std::wstring_view character = value.substr(at, units);
        if (!AnsiHolds(character)) return std::wstring(character);
        at += units;
    }
    return std::wstring(value);
}

// "U+03A9", "U+1F600".
std::wstring CodePointOf(std::wstring_view character) {
    std::uint32_t point = character.front();
    if (character.size() == 2) point = 0x10000u + ((point - 0xD800u) << 10) + (character[1] - 0xDC00u);
    constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring digits;
    for (; point != 0 || digits.size() < 4; point >>= 4)
        digits.insert(digits.begin(), kDigits[point & 0xFu]);
    return L"U+" + digits;
}

constexpr wchar_t kNothingSaved[] = L"Hiçbir şey kaydedilmedi: ";

// The file's name as the file system resolves it (a link followed to its target), without the "\\?\" prefix;
// empty when the system cannot tell.
std::wstring FinalPathOf(HANDLE handle) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(length);
    }
    if (path.starts_with(LR"(\\?\UNC\)")) return L"\\" + path.substr(8);
    if (path.starts_with(LR"(\\?\)")) return path.substr(4);
    return path;
}

bool SamePath(std::wstring_view a, std::wstring_view b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// The name of the settings file in its folder's resolved form, for a file that is not there yet.
std::wstring ResolvedNewFile(const std::wstring& file) {
    const std::size_t slash = file.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return file;
    const std::wstring folder = file.substr(0, slash + 1);
    const UniqueHandle handle = OpenShared(folder, 0, FILE_FLAG_BACKUP_SEMANTICS);
    const std::wstring final = handle ? FinalPathOf(handle.Get()) : std::wstring();
    if (final.empty()) return file;
    return (final.ends_with(L'\\') ? final : final + L'\\') + file.substr(slash + 1);
}

} // namespace

SettingsFileSave::SettingsFileSave(std::wstring file, PauseBetweenAttempts pause, SettingsKeyName keyName)
    : pause_(std::move(pause)), keyName_(std::move(keyName)), file_(std::move(file)) {
    const UniqueHandle handle = OpenSharedOnceFree(file_, GENERIC_READ, pause_);
    if (!handle) {
        if (GetLastError() != ERROR_FILE_NOT_FOUND) ThrowUnableToWrite(file_);
        target_ = ResolvedNewFile(file_);
        copy_ = target_ + L".new";
        return;
    }
    existed_ = true;
    // The save goes where the file is: to what it links to, as the profile functions write through a link.
    target_ = FinalPathOf(handle.Get());
    if (target_.empty()) target_ = file_;
    copy_ = target_ + L".new";
    BY_HANDLE_FILE_INFORMATION information{};
    // A read-only file refuses the save, as it refuses the profile functions' writes.
    if (!GetFileInformationByHandle(handle.Get(), &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0)
        ThrowUnableToWrite(file_);
    attributes_ = information.dwFileAttributes;
    char chunk[4096];
    for (DWORD got = 0;; before_.append(chunk, got)) {
        if (!ReadFile(handle.Get(), chunk, sizeof chunk, &got, nullptr)) ThrowUnableToWrite(file_);
        if (got == 0) break;
    }
    // Windows's profile functions read the UTF-8 mark as three ANSI letters at the start of the first line, and the
    // UTF-16 big-endian one as the start of a file of ANSI text in which they find no key; they would write the
    // values into such a file in the ANSI code page: a save would change what the service reads without a read-back
    // seeing it.
    const ProfileMark mark = ReadProfileFileStart(before_).mark;
    if (mark == ProfileMark::Utf8)
        throw PlatformError(kNothingSaved + file_ +
                            L" UTF-8 bayt sırası işaretiyle (EF BB BF) başlıyor ve Windows'un ayar dosyası işlevleri "
                            L"bu işareti tanımaz. Dosyayı bir metin düzenleyicide ANSI ya da UTF-16 (Unicode) olarak "
                            L"yeniden kaydedin, sonra ayarları yeniden kaydedin.");
    if (mark == ProfileMark::Utf16BigEndian)
        throw PlatformError(kNothingSaved + file_ +
                            L" UTF-16 big-endian bayt sırası işaretiyle (FE FF) başlıyor ve Windows'un ayar dosyası "
                            L"işlevleri bu işareti tanımaz. Dosyayı bir metin düzenleyicide ANSI ya da UTF-16 LE "
                            L"(Unicode) olarak yeniden kaydedin, sonra ayarları yeniden kaydedin.");
    // The profile functions keep a file that begins with the UTF-16 little-endian byte-order mark in UTF-16, and
    // take no other mark for one.
    unicode_ = mark == ProfileMark::Utf16LittleEndian;
}

SettingsFileSave::~SettingsFileSave() {
    if (!copyMade_ || replaced_) return;
    ReleaseProfile(copy_);
    RemoveCopy();
}

bool SettingsFileSave::RemoveCopy() const {
    const UniqueHandle found =
        OpenSharedOnceFree(copy_, DELETE | FILE_READ_ATTRIBUTES, pause_, FILE_FLAG_OPEN_REPARSE_POINT);
    if (!found) return GetLastError() == ERROR_FILE_NOT_FOUND;
    // A link is never removed through its name: Wine's delete and rename reach the file it points to. What is
    // removed is the very file that was looked at, by its handle.
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!GetFileInformationByHandleEx(found.Get(), FileAttributeTagInfo, &tag, sizeof tag) ||
        (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return false;
    const std::wstring final = FinalPathOf(found.Get());
    if (!final.empty() && !SamePath(final, copy_)) return false;
    FILE_DISPOSITION_INFO disposition{TRUE};
    return SetFileInformationByHandle(found.Get(), FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

void SettingsFileSave::MakeCopy() {
    // The copy is a new file of this save's own. Whatever a save cut short, or another program, left under its
    // name (a file, a hard link to another file, a link) is removed first or refuses the save: the settings are
    // never written into a file that is not the copy.
    if (!RemoveCopy()) ThrowCopyInTheWay();
    UniqueHandle copy;
    const bool made = RetryWhileHeld(
        copy_,
        [&] {
            copy.Reset(CreateFileW(copy_.c_str(),
                                   GENERIC_WRITE | FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ,
                                   nullptr,
                                   CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                   nullptr));
            return static_cast<bool>(copy);
        },
        pause_);
    if (!made) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) ThrowCopyInTheWay();
        // A folder that lets this user write the file but make nothing beside it (the right to write one file
        // under Program Files, given to the operators): the keys go into the file itself, as the profile
        // functions write them, each read back as well.
        if (error == ERROR_ACCESS_DENIED && existed_ && OpenSharedOnceFree(target_, GENERIC_WRITE, pause_)) {
            inPlace_ = true;
            return;
        }
        ThrowUnableToWrite(file_);
    }
    copyMade_ = true;
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(copy.Get(), &information)) ThrowUnableToWrite(file_);
    copyId_ = {information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow};
    DWORD written = 0;
    if (!WriteFile(copy.Get(), before_.data(), static_cast<DWORD>(before_.size()), &written, nullptr) ||
        written != before_.size())
        ThrowUnableToWrite(file_);
}

void SettingsFileSave::ThrowCopyInTheWay() const {
    const DWORD attributes = GetFileAttributesW(copy_.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        throw PlatformError(kNothingSaved + std::wstring(L"ayarlar önce yeni bir dosyaya, ") + copy_ +
                            L" dosyasına yazılır, ama bu adda bir klasör var. Klasörü kaldırın ya da başka bir yere "
                            L"taşıyın, sonra yeniden kaydedin.");
    throw PlatformError(kNothingSaved + std::wstring(L"ayarlar önce yeni bir dosyaya, ") + copy_ +
                        L" dosyasına yazılır, ama bu adda kaldırılamayan bir şey var (başka bir dosyaya bağlantı ya "
                        L"da kullanımda olan bir dosya). Onu kaldırıp yeniden kaydedin.");
}

bool SettingsFileSave::CopyIsStillOurs() const {
    const UniqueHandle copy = OpenSharedOnceFree(copy_, FILE_READ_ATTRIBUTES, pause_, FILE_FLAG_OPEN_REPARSE_POINT);
    BY_HANDLE_FILE_INFORMATION information{};
    if (!copy || !GetFileInformationByHandle(copy.Get(), &information)) return false;
    const std::wstring final = FinalPathOf(copy.Get());
    return (final.empty() || SamePath(final, copy_)) &&
           (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 &&
           copyId_ == FileId{information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow};
}

void SettingsFileSave::RefuseWhatTheFileCannotHold(const std::vector<SettingsEntry>& entries) const {
    if (unicode_ || GetACP() == CP_UTF8) return;
    for (const SettingsEntry& entry : entries) {
        const std::wstring lost = FirstCharacterNotHeld(AsWide(entry.value));
        if (lost.empty()) continue;
        throw PlatformError(kNothingSaved + keyName_(entry) + L" \"" + lost + L"\" (" + CodePointOf(lost) +
                            L") karakterini içeriyor; " + file_ + L" bu karakteri bu sistemin kod sayfasında (" +
                            std::to_wstring(GetACP()) + L") tutamaz.");
    }
}

void SettingsFileSave::Write(const SettingsEntry& entry) {
    if (!copyMade_ && !inPlace_) MakeCopy();
    const std::wstring& written = Written();
    const std::wstring section = AsWide(entry.section), key = AsWide(entry.key), value = AsWide(entry.value);
    if (!RetryWhileHeld(
            written,
            [&] {
                return WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), written.c_str()) != 0;
            },
            pause_))
        ThrowUnableToWrite(file_);
}

void SettingsFileSave::Flush(const std::vector<SettingsEntry>& entries) {
    const std::wstring& written = Written();
    ReleaseProfile(written);
    {
        // The copy is this save's alone; the file itself the service may be reading.
        const DWORD sharing = inPlace_ ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE : 0;
        UniqueHandle handle;
        const bool opened = RetryWhileHeld(
            written,
            [&] {
                handle.Reset(CreateFileW(
                    written.c_str(), GENERIC_WRITE, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
                return static_cast<bool>(handle);
            },
            pause_);
        if (!opened || !FlushFileBuffers(handle.Get())) ThrowUnableToWrite(file_);
    }
    for (const SettingsEntry& entry : entries) {
        const auto value = ReadProfileKey(written, entry.section, entry.key);
        if (value == entry.value) continue;
        ReleaseProfile(written);
        const std::wstring readBack = value ? L"\"" + AsWide(*value) + L"\" olarak geri okun" : std::wstring();
        if (inPlace_)
            throw PlatformError(
                L"Ayarlar " + file_ + L" dosyasının kendisine yazıldı, ama " + keyName_(entry) + L" dosyadan \"" +
                AsWide(entry.value) + L"\" olarak değil, " +
                (value ? readBack + L"uyor." : std::wstring(L"hiç okunamıyor (anahtar dosyada bulunmuyor).")));
        throw PlatformError(
            kNothingSaved + keyName_(entry) + L", " + file_ + L" dosyasından \"" + AsWide(entry.value) +
            L"\" olarak değil, " +
            (value ? readBack + L"urdu." : std::wstring(L"hiç okunamazdı (anahtar dosyada bulunmazdı).")));
    }
    ReleaseProfile(written);
}

void SettingsFileSave::Replace() {
    if (inPlace_) return;
    // The profile functions write by name: what takes the file's place must still be the file made for the copy.
    if (!CopyIsStillOurs()) ThrowCopyInTheWay();
    if (existed_) CarryOverAttributesAndAccess();
    // One rename, which the file system makes whole: under the file's name there is at every moment the old
    // file or the new one. ReplaceFileW is not that everywhere: Wine moves the old file away before it moves the
    // new one in, and Windows documents a failure that leaves no file under the name. A first save keeps a file
    // that appeared meanwhile rather than write over it.
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (existed_ ? MOVEFILE_REPLACE_EXISTING : 0);
    // A program that reads the file (the service, through the profile functions) holds it for a moment without
    // letting it be replaced; the rename waits for that moment to pass, and a file held for longer refuses the save.
    if (!RetryWhileHeld(
            target_, [&] { return MoveFileExW(copy_.c_str(), target_.c_str(), flags) != 0; }, pause_))
        ThrowUnableToWrite(file_);
    replaced_ = true;
}

void SettingsFileSave::CarryOverAttributesAndAccess() const {
    // As ReplaceFileW does, and as it does ignoring what the file system cannot take: the copy was made with
    // the folder's access rights and no attributes.
    const DWORD kept =
        attributes_ & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if (kept != 0) SetFileAttributesW(copy_.c_str(), kept);
    DWORD bytes = 0;
    GetFileSecurityW(target_.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &bytes);
    if (bytes == 0) return;
    std::vector<BYTE> access(bytes);
    if (GetFileSecurityW(target_.c_str(), DACL_SECURITY_INFORMATION, access.data(), bytes, &bytes))
        SetFileSecurityW(copy_.c_str(), DACL_SECURITY_INFORMATION, access.data());
}
