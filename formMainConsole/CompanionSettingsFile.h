#pragma once
// TulPaths.ini beside the executable, through the platform's profile functions one key per call, and the
// Program Files directory from the registry.
#include <optional>
#include <string>
#include <string_view>

// The executable's folder followed by "TulPaths.ini".
std::wstring TulPathsPath();

// The key's value, or none when the file, the section or the key is absent. Never creates or changes the file.
std::optional<std::u16string> ReadProfileKey(const std::wstring& file, std::u16string_view section,
                                             std::u16string_view key);

// Writes one key, creating the file, the section or the key as needed; throws PlatformError
// "Unable to write to <file>" when it cannot.
void WriteProfileKey(const std::wstring& file, std::u16string_view section, std::u16string_view key,
                     std::u16string_view value);

// Hands whatever the platform still holds of the file to the disk.
void FlushProfile(const std::wstring& file);

// "ProgramFilesDir (x86)", else "ProgramFilesDir", of HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion,
// opened for reading only; empty when neither gives a text.
std::wstring GetProgramFilesDir();
