#pragma once
// The screen's scale: the layouts' measures are pixels of a 96-DPI screen, scaled by the DPI of the window that
// shows them.
#include <windows.h>

inline constexpr UINT kDesignDpi = 96;

// A measure of the 96-DPI layout at the given DPI, rounded to the nearest pixel.
inline int ScaleToDpi(int designed, UINT dpi) { return MulDiv(designed, static_cast<int>(dpi), kDesignDpi); }

// The DPI a window is drawn at: GetDpiForWindow where the system has it (Windows 10 1607 and later), else the
// screen's LOGPIXELSY, which is what a system-aware program is given.
UINT WindowDpi(HWND window);

// AdjustWindowRectEx with the caption and the frame at that DPI: AdjustWindowRectExForDpi where the system has it,
// else AdjustWindowRectEx, which measures at the system's DPI.
void AdjustFrameForDpi(RECT& rect, DWORD style, DWORD exStyle, UINT dpi);
