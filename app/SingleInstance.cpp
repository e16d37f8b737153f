#include "app/SingleInstance.h"

#include <windows.h>

void ActivateRunningConsole(const wchar_t* ClassName) {
    const HWND window = FindWindowW(ClassName, nullptr);
    if (!window) return;
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    // While a box of the console is open the window is disabled: the box comes up instead, so that Enter, Esc
    // and Space answer it. Without one, GetLastActivePopup gives the window itself.
    // A refusal by the window system changes nothing for a start that is handing over.
    SetForegroundWindow(GetLastActivePopup(window));
}

bool HandOverToRunningConsole() {
    // No namespace prefix: the marker lives in this logon session's local namespace.
    const HANDLE marker = CreateSemaphoreW(nullptr, 0, 1, L"VARNOSKA_PELORIN_CONSOLE");
    if (marker == nullptr) return false;                      // without a marker the console simply runs
    if (GetLastError() != ERROR_ALREADY_EXISTS) return false; // ours now, kept open until the process ends
    ActivateRunningConsole(L"TfrmMainConsole");
    CloseHandle(marker);
    return true;
}
