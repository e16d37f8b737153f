#include "winui/Dialogs.h"

#include <string>

namespace {

// MessageBoxW words its buttons in the system's language; a thread-local CBT hook renames them to the
// framework's Turkish ones as the box is activated.
thread_local bool g_turkishButtons = false;
thread_local HHOOK g_hook = nullptr;

LRESULT CALLBACK RenameButtons(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && g_turkishButtons) {
        const HWND box = reinterpret_cast<HWND>(wParam);
        wchar_t className[16] = {};
        GetClassNameW(box, className, 16);
        if (std::wstring_view(className) == L"#32770") {
            if (HWND ok = GetDlgItem(box, IDOK)) SetWindowTextW(ok, L"TAMAM");
            if (HWND yes = GetDlgItem(box, IDYES)) SetWindowTextW(yes, L"&Evet");
            if (HWND no = GetDlgItem(box, IDNO)) SetWindowTextW(no, L"&Hayır");
            if (HWND cancel = GetDlgItem(box, IDCANCEL)) SetWindowTextW(cancel, L"Vazgeç");
            g_turkishButtons = false;
        }
    }
    return CallNextHookEx(g_hook, code, wParam, lParam);
}

int TurkishMessageBox(HWND owner, std::wstring_view text, std::wstring_view caption, UINT type) {
    const std::wstring textCopy(text), captionCopy(caption);
    g_turkishButtons = true;
    g_hook = SetWindowsHookExW(WH_CBT, RenameButtons, nullptr, GetCurrentThreadId());
    const int answer = MessageBoxW(owner, textCopy.c_str(), captionCopy.c_str(), type);
    if (g_hook) UnhookWindowsHookEx(g_hook);
    g_hook = nullptr;
    g_turkishButtons = false;
    return answer;
}

} // namespace

void ShowStandardError(HWND owner, std::wstring_view message) {
    TurkishMessageBox(owner, message, kApplicationTitle, MB_OK | MB_ICONERROR);
}

void ShowInformation(HWND owner, std::wstring_view message) {
    TurkishMessageBox(owner, message, kApplicationTitle, MB_OK | MB_ICONINFORMATION);
}

bool Confirm(HWND owner, std::wstring_view question) {
    return TurkishMessageBox(owner, question, L"Onay", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1) == IDYES;
}

void ShowApplicationError(std::wstring_view message) {
    const std::wstring text(message);
    MessageBoxW(nullptr, text.c_str(), L"Application Error", MB_OK | MB_ICONERROR | MB_TASKMODAL);
}
