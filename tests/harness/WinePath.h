#pragma once
// Paths handed over from the Linux build (CMake generator expressions) as seen by a Windows program under Wine.
#include <string>
#include <string_view>

namespace harness {

// "/work/build/bin/App.exe" -> "Z:\work\build\bin\App.exe": Wine maps the host's root to drive Z:.
// A path that already has a drive letter is only given backslashes.
std::wstring WinePathFromHost(std::string_view hostPath);

// The other way: the host's path of a Windows path under Wine ("Z:\\tmp\\x" -> "/tmp/x"; drive C: through the
// prefix's "drive_c", with no colon), as UTF-16 text; empty when not under Wine.
std::u16string HostPathOf(const std::wstring& windowsPath);

// The folder of a file path, with its closing "\".
std::wstring FolderOf(std::wstring_view filePath);

// The file name part of a path.
std::wstring FileNameOf(std::wstring_view filePath);

} // namespace harness
