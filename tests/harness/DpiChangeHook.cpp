// A hook of the tests' in the console's own thread: WM_DPICHANGED carries a RECT in lParam, which a message sent
// from another process does not bring along, so the change is given where the window runs. The test sends the
// registered message "PelorinTestDpiChange" (wParam: the new DPI, lParam: the window's DPI now) to the window;
// this hook, called in the window's thread before the window gets it, sends WM_DPICHANGED with the rectangle that
// keeps the window's top-left corner and scales its client area, as Windows suggests one. The window passes the
// registered message itself on to DefWindowProc.
#include <windows.h>

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

extern "C" __declspec(dllexport) LRESULT CALLBACK DpiChangeHook(int code, WPARAM wParam, LPARAM lParam) {
    static const UINT change = RegisterWindowMessageW(L"PelorinTestDpiChange");
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && sent && change != 0 && sent->message == change && sent->hwnd) {
        const auto dpi = static_cast<int>(sent->wParam), now = static_cast<int>(sent->lParam);
        RECT window{}, client{};
        GetWindowRect(sent->hwnd, &window);
        GetClientRect(sent->hwnd, &client);
        // The frame as it is: a Wine that draws every frame at the system's DPI does not change it.
        const RECT suggested{window.left,
                             window.top,
                             window.left + MulDiv(client.right, dpi, now) + (window.right - window.left - client.right),
                             window.top + MulDiv(client.bottom, dpi, now) +
                                 (window.bottom - window.top - client.bottom)};
        SendMessageW(sent->hwnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
