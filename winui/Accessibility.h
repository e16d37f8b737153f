#pragma once
// Accessible names for controls whose caption alone does not say what they act on (eight buttons "Kapat"), as
// a screen reader or an automation tool reads them.
//
// The control answers WM_GETOBJECT itself with its standard accessible object under the given name; COM and
// the accessibility DLLs are loaded only when a client asks, never at start.
#include <string_view>

#include <windows.h>

// Gives control its name, or a new one; tells listening clients when the name changed. The name goes with the
// control when it is destroyed.
void SetAccessibleName(HWND control, std::wstring_view name);
