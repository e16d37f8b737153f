#include "app/SingleInstance.h"

#include <windows.h>

#include "protocol/ConsoleNames.h"
#include "winui/Form.h"

void ActivateRunningConsole(const wchar_t* ClassName) {
    const HWND window = FindWindowW(ClassName, nullptr);
    if (window) BringWindowUp(window);
}

bool HandOverToRunningConsole() {
    // No namespace prefix: the marker lives in this logon session's local namespace.
    const HANDLE marker = CreateSemaphoreW(nullptr, 0, 1, L"VARNOSKA_PELORIN_CONSOLE");
    if (marker == nullptr) return false;                      // without a marker the console simply runs
    if (GetLastError() != ERROR_ALREADY_EXISTS) return false; // ours now, kept open until the process ends
    ActivateRunningConsole(kConsoleWindowClass);
    CloseHandle(marker);
    return true;
}
