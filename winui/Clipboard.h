#pragma once
// Plain text put on the clipboard, as a program's "copy" does.
#include <string_view>

#include <windows.h>

// The clipboard holds text as CF_UNICODETEXT, and nothing else; throws PlatformError when it cannot be had (another
// program holding it open).
void PutTextOnClipboard(HWND owner, std::wstring_view text);
