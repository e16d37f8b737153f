#include "formMainConsole/CompanionSettingsFile.h"

#include <windows.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "base/Handles.h"
#include "base/WideText.h"
#include "base/WinError.h"
#include "protocol/ProfileFile.h"

std::wstring TulPathsPath() { return ExecutableFolder() + L"TulPaths.ini"; }

namespace {

[[noreturn]] void ThrowUnableToWrite(const std::wstring& file) { throw PlatformError(L"Unable to write to " + file); }

// The profile functions give up what they hold of the file (Wine keeps a parsed copy of recent files and
// writes it back at this call), so that the next call reads the file from the disk.
void ReleaseProfile(const std::wstring& file) { WritePrivateProfileStringW(nullptr, nullptr, nullptr, file.c_str()); }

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

// "the path of Halvar", "AutoRun of Halvar".
std::wstring KeyOfRow(const SettingsEntry& entry) {
    const std::wstring row = AsWide(entry.section);
    return entry.key == u"DosyaYolu" ? L"the path of " + row : AsWide(entry.key) + L" of " + row;
}

} // namespace

SettingsFileSave::SettingsFileSave(std::wstring file) : file_(std::move(file)), copy_(file_ + L".new") {
    const UniqueHandle handle(CreateFileW(file_.c_str(),
                                          GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr,
                                          OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL,
                                          nullptr));
    if (!handle) {
        if (GetLastError() == ERROR_FILE_NOT_FOUND) return;
        ThrowUnableToWrite(file_);
    }
    existed_ = true;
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
    // The profile functions keep a file that begins with a UTF-16 byte-order mark in UTF-16.
    utf16_ = before_.starts_with("\xFF\xFE") || before_.starts_with("\xFE\xFF");
}

SettingsFileSave::~SettingsFileSave() {
    if (!copyMade_ || replaced_) return;
    ReleaseProfile(copy_);
    DeleteFileW(copy_.c_str());
}

void SettingsFileSave::RefuseWhatTheFileCannotHold(const std::vector<SettingsEntry>& entries) const {
    if (utf16_ || GetACP() == CP_UTF8) return;
    for (const SettingsEntry& entry : entries) {
        const std::wstring lost = FirstCharacterNotHeld(AsWide(entry.value));
        if (lost.empty()) continue;
        throw PlatformError(L"Nothing was saved: " + KeyOfRow(entry) + L" holds \"" + lost + L"\" (" +
                            CodePointOf(lost) + L"), which " + file_ + L" cannot hold in this system's code page (" +
                            std::to_wstring(GetACP()) + L").");
    }
}

void SettingsFileSave::Write(const SettingsEntry& entry) {
    if (!copyMade_) {
        // A copy that a save cut short left behind is written over.
        const UniqueHandle copy(
            CreateFileW(copy_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!copy) ThrowUnableToWrite(file_);
        copyMade_ = true;
        DWORD written = 0;
        if (!WriteFile(copy.Get(), before_.data(), static_cast<DWORD>(before_.size()), &written, nullptr) ||
            written != before_.size())
            ThrowUnableToWrite(file_);
    }
    const std::wstring section = AsWide(entry.section), key = AsWide(entry.key), value = AsWide(entry.value);
    if (!WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), copy_.c_str()))
        ThrowUnableToWrite(file_);
}

void SettingsFileSave::Flush(const std::vector<SettingsEntry>& entries) {
    ReleaseProfile(copy_);
    {
        const UniqueHandle copy(
            CreateFileW(copy_.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!copy || !FlushFileBuffers(copy.Get())) ThrowUnableToWrite(file_);
    }
    for (const SettingsEntry& entry : entries) {
        const auto value = ReadProfileKey(copy_, entry.section, entry.key);
        if (value == entry.value) continue;
        ReleaseProfile(copy_);
        throw PlatformError(L"Nothing was saved: " + KeyOfRow(entry) + L" would read back from " + file_ +
                            (value ? L" as \"" + AsWide(*value) + L"\"" : std::wstring(L" as absent")) +
                            L", not as \"" + AsWide(entry.value) + L"\".");
    }
    ReleaseProfile(copy_);
}

void SettingsFileSave::Replace() {
    if (existed_) CarryOverAttributesAndAccess();
    // One rename, which the file system makes whole: under the file's name there is at every moment the old
    // file or the new one. ReplaceFileW is not that everywhere: Wine moves the old file away before it moves the
    // new one in, and Windows documents a failure that leaves no file under the name. A first save keeps a file
    // that appeared meanwhile rather than write over it.
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (existed_ ? MOVEFILE_REPLACE_EXISTING : 0);
    // A program that reads the file (the service, through the profile functions) holds it for a moment without
    // letting it be replaced; the rename waits for that moment to pass, and a file held for longer refuses the save.
    constexpr DWORD kHeldPatience = 2000, kHeldStep = 10; // milliseconds
    for (DWORD waited = 0; !MoveFileExW(copy_.c_str(), file_.c_str(), flags); waited += kHeldStep) {
        const DWORD error = GetLastError();
        if ((error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) || waited >= kHeldPatience)
            ThrowUnableToWrite(file_);
        Sleep(kHeldStep);
    }
    replaced_ = true;
}

void SettingsFileSave::CarryOverAttributesAndAccess() const {
    // As ReplaceFileW does, and as it does ignoring what the file system cannot take: the copy was made with
    // the folder's access rights and no attributes.
    const DWORD kept =
        attributes_ & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if (kept != 0) SetFileAttributesW(copy_.c_str(), kept);
    DWORD bytes = 0;
    GetFileSecurityW(file_.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &bytes);
    if (bytes == 0) return;
    std::vector<BYTE> access(bytes);
    if (GetFileSecurityW(file_.c_str(), DACL_SECURITY_INFORMATION, access.data(), bytes, &bytes))
        SetFileSecurityW(copy_.c_str(), DACL_SECURITY_INFORMATION, access.data());
}
