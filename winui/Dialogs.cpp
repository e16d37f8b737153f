#include "winui/Dialogs.h"

#include <string>
#include <vector>

#include "base/Handles.h"

namespace {

// MessageBoxW words its buttons in the system's language; a CBT hook renames them to the framework's Turkish
// ones as the box is activated. A box can open while another is open (a timer keeps running under a modal box),
// so each box hooks the thread for itself and unhooks when it is gone, and the boxes waiting for their
// activation stand on a stack of the thread: the innermost is the one that comes up.
struct OpenBox {
    HWND box = nullptr; // set once the box has come up and been renamed
};
thread_local std::vector<OpenBox*> t_openBoxes;

void Unhook(HHOOK hook) noexcept { UnhookWindowsHookEx(hook); }
using UniqueHook = UniqueAny<ZeroIsNone<HHOOK, Unhook>>;

LRESULT CALLBACK RenameButtons(int code, WPARAM wParam, LPARAM lParam) {
    // Every box's hook sees the innermost box come up; the first to see it renames it.
    if (code == HCBT_ACTIVATE && !t_openBoxes.empty() && t_openBoxes.back()->box == nullptr) {
        const HWND box = reinterpret_cast<HWND>(wParam);
        wchar_t className[16] = {};
        GetClassNameW(box, className, 16);
        if (std::wstring_view(className) == L"#32770") {
            t_openBoxes.back()->box = box;
            if (HWND ok = GetDlgItem(box, IDOK)) SetWindowTextW(ok, L"TAMAM");
            if (HWND yes = GetDlgItem(box, IDYES)) SetWindowTextW(yes, L"&Evet");
            if (HWND no = GetDlgItem(box, IDNO)) SetWindowTextW(no, L"&Hayır");
            if (HWND cancel = GetDlgItem(box, IDCANCEL)) SetWindowTextW(cancel, L"Vazgeç");
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The hook and the stack entry of one box, for as long as MessageBoxW runs.
class TurkishButtons {
public:
    TurkishButtons() : hook_(SetWindowsHookExW(WH_CBT, RenameButtons, nullptr, GetCurrentThreadId())) {
        t_openBoxes.push_back(&box_);
    }
    ~TurkishButtons() { t_openBoxes.pop_back(); }
    TurkishButtons(const TurkishButtons&) = delete;
    TurkishButtons& operator=(const TurkishButtons&) = delete;

private:
    OpenBox box_;
    UniqueHook hook_;
};

int TurkishMessageBox(HWND owner, std::wstring_view text, std::wstring_view caption, UINT type) {
    const std::wstring textCopy(text), captionCopy(caption);
    const TurkishButtons turkish;
    return MessageBoxW(owner, textCopy.c_str(), captionCopy.c_str(), type);
}

} // namespace

void ShowStandardError(HWND owner, std::wstring_view message) {
    TurkishMessageBox(owner, message, kApplicationTitle, MB_OK | MB_ICONERROR);
}

void ShowInformation(HWND owner, std::wstring_view message) {
    TurkishMessageBox(owner, message, kApplicationTitle, MB_OK | MB_ICONINFORMATION);
}

void ShowWarning(HWND owner, std::wstring_view message) {
    TurkishMessageBox(owner, message, L"Uyarı", MB_OK | MB_ICONWARNING);
}

bool Confirm(HWND owner, std::wstring_view question) {
    return TurkishMessageBox(owner, question, L"Onay", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1) == IDYES;
}

void ShowApplicationError(std::wstring_view message) {
    const std::wstring text(message);
    MessageBoxW(nullptr, text.c_str(), L"Application Error", MB_OK | MB_ICONERROR | MB_TASKMODAL);
}
