#pragma once
// The settings files read as both ends read them: through the platform's profile functions, one key per call,
// an absent key told from an empty one, and a value read whole whatever its length. Windows only.
#include <optional>
#include <string>
#include <string_view>

#include "protocol/ProfileMark.h"
#include "protocol/ProfileSections.h"
#include "protocol/TulPaths.h"

// The key's value, or none when the file, the section or the key is absent. Never creates or changes the file.
// Throws PlatformError for a value too long to be taken for anything but a damaged file (16 M characters).
std::optional<std::u16string> ReadProfileKey(const std::wstring& file, std::u16string_view section,
                                             std::u16string_view key);

// Every section of the file with its keys, each value read by ReadProfileKey: what a program that reads the file
// key by key sees, in the file's order, through the platform's own reading of the file and its encoding. Empty for
// an absent file and for one in which the platform finds no section. Throws PlatformError as ReadProfileKey does,
// and for lists of names too long to be taken for anything but a damaged file.
std::vector<ProfileSection> ReadProfileSections(const std::wstring& file);

// The file's first bytes as Windows's profile functions take them (ReadProfileFileStart), read from the file itself
// whatever the platform's functions make of them; an unmarked start for a file that is not there or cannot be read.
ProfileFileStart ReadProfileFileStartOf(const std::wstring& file);

// The file's keys as Windows's profile functions find them, on every platform: ReadProfileKey's, and none in a
// section that the file's first bytes, read once here, hide from Windows (ProfileFileStart::Hides).
KeyReader ProfileKeysAsWindowsReads(const std::wstring& file);

// TulPaths.ini through ReadProfileKey and LoadCompanionSettings: what the console shows and the service acts on.
// A missing file or key gives the defaults, the Program Files directory asked for each absent DosyaYolu.
CompanionSettings ReadCompanionSettings(const std::wstring& file);
// The same through another reader of its keys.
CompanionSettings ReadCompanionSettings(const KeyReader& read);
