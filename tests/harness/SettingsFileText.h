#pragma once
// TulPaths.ini as bytes on disk, seen the way the tests look at it: its text line by line, whatever its encoding.
#include <string>
#include <string_view>
#include <vector>

namespace console_test {

// The bytes of a UTF-16 (little-endian) file with its byte-order mark.
std::string Utf16File(std::wstring_view text);
// The bytes of a UTF-16 big-endian file with its byte-order mark (FE FF).
std::string Utf16BigEndianFile(std::wstring_view text);
// True when the bytes begin with the UTF-16 little-endian byte-order mark.
bool IsUtf16File(const std::string& bytes);
// True when the bytes begin with the UTF-8 byte-order mark.
bool IsUtf8File(const std::string& bytes);
// The file's non-empty lines, read as UTF-16 or UTF-8 behind its byte-order mark, else in the ANSI code page.
std::vector<std::wstring> Lines(const std::string& bytes);
// Lines for a failure message, each closed by "\n", in printable ASCII.
std::string Shown(const std::vector<std::wstring>& lines);

// The programs folder that the registry names, "ProgramFilesDir (x86)"; empty when it names none.
std::wstring ProgramFilesDir();
// The path that the console shows and saves for a companion program when TulPaths.ini names none:
// "<programs folder>\Varnoska\Halvar\Halvar.exe".
std::wstring DefaultCompanionPath(std::wstring_view program);

} // namespace console_test
