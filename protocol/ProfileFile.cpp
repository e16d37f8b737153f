#include "protocol/ProfileFile.h"

#include <windows.h>

#include <algorithm>

#include "base/HeldFile.h"
#include "base/ProgramFiles.h"
#include "base/WideText.h"
#include "base/WinError.h"

namespace {

// A default that no real value can be, so an absent key and an empty one can be told apart.
constexpr wchar_t kAbsent[] = L"\x1F<absent>";

// Room for most values at the first call; a longer one is asked for again with more.
constexpr DWORD kFirstRoom = 32768;
// Beyond this a value is taken for a damaged file rather than read.
constexpr DWORD kLargestRoom = DWORD{1} << 24;

// What a profile function gives, read whole: a result that does not fit comes back cut, its length room - 1 for a
// value and room - 2 for a list of names, so it is read again with twice the room until it fits. read(buffer, room)
// is the call; tooLong the failure's text.
template <typename Read>
std::wstring ReadWhole(Read read, DWORD cutLength, const std::wstring& tooLong) {
    std::wstring text;
    for (DWORD room = kFirstRoom;; room *= 2) {
        if (room > kLargestRoom) throw PlatformError(tooLong);
        text.assign(room, L'\0');
        const DWORD length = read(text.data(), room);
        if (length + cutLength < room) {
            text.resize(length);
            return text;
        }
    }
}

// A list of names, each closed by a NUL.
std::vector<std::u16string> Names(std::wstring_view list) {
    std::vector<std::u16string> names;
    for (std::size_t start = 0; start < list.size();) {
        const std::size_t end = std::min(list.find(L'\0', start), list.size());
        names.push_back(FromWide(list.substr(start, end - start)));
        start = end + 1;
    }
    return names;
}

} // namespace

std::optional<std::u16string> ReadProfileKey(const std::wstring& file, std::u16string_view section,
                                             std::u16string_view key) {
    const std::wstring sectionText = AsWide(section), keyText = AsWide(key);
    const std::wstring value = ReadWhole(
        [&](wchar_t* buffer, DWORD room) {
            return GetPrivateProfileStringW(sectionText.c_str(), keyText.c_str(), kAbsent, buffer, room, file.c_str());
        },
        1,
        file + L" dosyasının " + sectionText + L" bölümündeki " + keyText + L" anahtarı okunamayacak kadar uzun");
    if (value == kAbsent) return std::nullopt;
    return FromWide(value);
}

std::vector<ProfileSection> ReadProfileSections(const std::wstring& file) {
    std::vector<ProfileSection> sections;
    const std::wstring tooLong = file + L" dosyasının bölüm ve anahtar adları okunamayacak kadar uzun";
    const std::wstring names = ReadWhole(
        [&](wchar_t* buffer, DWORD room) { return GetPrivateProfileSectionNamesW(buffer, room, file.c_str()); },
        2,
        tooLong);
    for (std::u16string& name : Names(names)) {
        const std::wstring sectionText = AsWide(name);
        // No key name asks for the names of the section's keys.
        const std::wstring keys = ReadWhole(
            [&](wchar_t* buffer, DWORD room) {
                return GetPrivateProfileStringW(sectionText.c_str(), nullptr, L"", buffer, room, file.c_str());
            },
            2,
            tooLong);
        ProfileSection section{std::move(name), {}};
        for (std::u16string& key : Names(keys)) {
            std::optional<std::u16string> value = ReadProfileKey(file, section.name, key);
            section.keys.push_back({std::move(key), std::move(value)});
        }
        sections.push_back(std::move(section));
    }
    return sections;
}

ProfileFileStart ReadProfileFileStartOf(const std::wstring& file) {
    const UniqueHandle handle = OpenForSharedReading(file);
    if (!handle) return {};
    std::string bytes(kProfileStartBytes, '\0');
    std::size_t got = 0;
    for (DWORD read = 0; got < bytes.size(); got += read) {
        if (!ReadFile(handle.Get(), bytes.data() + got, static_cast<DWORD>(bytes.size() - got), &read, nullptr) ||
            read == 0)
            break;
    }
    bytes.resize(got);
    return ReadProfileFileStart(bytes);
}

KeyReader ProfileKeysAsWindowsReads(const std::wstring& file) {
    return [file, start = ReadProfileFileStartOf(file)](std::u16string_view section,
                                                        std::u16string_view key) -> std::optional<std::u16string> {
        if (start.Hides(section)) return std::nullopt;
        return ReadProfileKey(file, section, key);
    };
}

CompanionSettings ReadCompanionSettings(const std::wstring& file) {
    return ReadCompanionSettings(
        [&](std::u16string_view section, std::u16string_view key) { return ReadProfileKey(file, section, key); });
}

CompanionSettings ReadCompanionSettings(const KeyReader& read) {
    return LoadCompanionSettings(read, [] { return FromWide(GetProgramFilesDir()); });
}
