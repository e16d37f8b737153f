#pragma once
// Text at the Windows boundary: UTF-16 as std::u16string inside, wchar_t for the API, bytes in a code page
// on the wire.
#include <string>
#include <string_view>

#include <windows.h>

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are UTF-16 code units");

std::wstring AsWide(std::u16string_view text);
std::u16string FromWide(std::wstring_view text);
// The same characters, seen as UTF-16 without a copy.
inline std::u16string_view Utf16View(std::wstring_view text) {
    return {reinterpret_cast<const char16_t*>(text.data()), text.size()};
}

// Bytes to text and back in a code page; CP_ACP is the system's ANSI code page.
std::u16string BytesToText(std::string_view bytes, UINT codePage = CP_ACP);
std::string TextToBytes(std::u16string_view text, UINT codePage = CP_ACP);

// The full path of this process's executable.
std::wstring ExecutablePath();
// The folder of this process's executable, with its closing "\".
std::wstring ExecutableFolder();
