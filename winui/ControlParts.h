#pragma once
// What the files of the controls share among themselves: not for the form's code.
#include <string_view>

#include <windows.h>

#include "winui/Controls.h"

namespace control_parts {

// The bitmap a TImage draws, kept on it in this window property.
inline constexpr wchar_t kImageBitmapProperty[] = L"PelorinImageBitmap";

bool IsClass(HWND window, std::wstring_view name);
int BevelWidth(Bevel bevel);
// A move costs the control a repaint and, under Wine, the server a round trip: a control already in place
// stays as it is (most of them, each time the form is laid out). True when it moved.
bool MoveIfElsewhere(HWND window, HWND parent, LONG x, LONG y, LONG width, LONG height);

} // namespace control_parts
