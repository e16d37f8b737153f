#include "ModalBox.h"

#include <dlgs.h>

#include <cstdio>
#include <string>

#include "WindowProbe.h"

namespace harness {

namespace {

bool IsIconStatic(HWND child) { return (StyleOf(child) & SS_TYPEMASK) == SS_ICON; }

} // namespace

std::vector<HWND> DialogsOf(DWORD processId) { return TopLevelWindows(L"#32770", processId, true); }

HWND WaitForDialog(DWORD processId, std::wstring_view caption, std::chrono::milliseconds timeout) {
    HWND found = nullptr;
    WaitUntil(
        [&] {
            for (HWND box : DialogsOf(processId)) {
                if (TextOf(box) == caption) {
                    found = box;
                    return true;
                }
            }
            return false;
        },
        timeout);
    return found;
}

HWND WaitForOpenDialog(DWORD processId, std::chrono::milliseconds timeout) {
    HWND found = nullptr;
    WaitUntil(
        [&] {
            for (HWND box : DialogsOf(processId)) {
                if (!IsFindDialog(box) && FileNameFieldOf(box) != nullptr) {
                    found = box;
                    return true;
                }
            }
            return false;
        },
        timeout);
    return found;
}

HWND FileNameFieldOf(HWND dialog) {
    const HWND field = GetDlgItem(dialog, cmb13);
    return field != nullptr ? field : GetDlgItem(dialog, edt1);
}

bool ChooseInFileDialog(HWND dialog, std::wstring_view path) {
    const HWND field = FileNameFieldOf(dialog);
    if (field == nullptr || !BringToForeground(dialog)) return false;
    if (FocusOf(dialog) != field && !IsChild(field, FocusOf(dialog))) {
        PostMessageW(field, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        PostMessageW(field, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
        if (!WaitUntil([&] { return FocusOf(dialog) == field || IsChild(field, FocusOf(dialog)); })) return false;
    }
    TypeKey(VK_END);
    TypeKeys(VK_HOME, {VK_SHIFT});
    TypeText(path);
    if (!WaitUntil([&] { return TextOf(field) == path; })) return false;
    Click(GetDlgItem(dialog, IDOK));
    return true;
}

bool IsFindDialog(HWND box) {
    return GetDlgItem(box, edt1) != nullptr && GetDlgItem(box, chx2) != nullptr && GetDlgItem(box, rad1) != nullptr &&
           GetDlgItem(box, rad2) != nullptr;
}

HWND WaitForFindDialog(DWORD processId, std::chrono::milliseconds timeout) {
    HWND found = nullptr;
    WaitUntil(
        [&] {
            for (HWND box : DialogsOf(processId)) {
                if (IsFindDialog(box)) {
                    found = box;
                    return true;
                }
            }
            return false;
        },
        timeout);
    return found;
}

std::wstring DialogMessageOf(HWND box) {
    std::wstring message;
    for (HWND child : Descendants(box)) {
        if (!IsClass(child, L"Static") || IsIconStatic(child)) {
            continue;
        }
        const std::wstring text = TextOf(child);
        if (text.empty()) {
            continue;
        }
        if (!message.empty()) {
            message += L'\n';
        }
        message += text;
    }
    return message;
}

::testing::AssertionResult IsInsideWorkArea(HWND window) {
    RECT work{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0))
        return ::testing::AssertionFailure() << "no work area: " << GetLastError();
    RECT shown{};
    if (!GetWindowRect(window, &shown)) return ::testing::AssertionFailure() << "no window rectangle";
    const auto described = [](const RECT& r) {
        char text[96] = {};
        std::snprintf(text, sizeof text, "(%ld, %ld)-(%ld, %ld)", r.left, r.top, r.right, r.bottom);
        return std::string(text);
    };
    if (shown.left >= work.left && shown.top >= work.top && shown.right <= work.right && shown.bottom <= work.bottom)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the window " << described(shown) << " is not inside the work area "
                                         << described(work);
}

std::vector<std::wstring> ButtonTextsOf(HWND box) {
    std::vector<std::wstring> texts;
    for (HWND child : Descendants(box)) {
        if (IsClass(child, L"Button")) {
            texts.push_back(TextOf(child));
        }
    }
    return texts;
}

bool HasIcon(HWND box) {
    for (HWND child : Descendants(box)) {
        if (IsIconStatic(child) && IsWindowVisible(child) && SendWithTimeout(child, STM_GETICON).value_or(0) != 0) {
            return true;
        }
    }
    return false;
}

HWND FindButton(HWND box, std::wstring_view text) {
    for (HWND child : Descendants(box)) {
        if (IsClass(child, L"Button") && TextOf(child) == text) {
            return child;
        }
    }
    return nullptr;
}

bool PressButton(HWND box, std::wstring_view text) {
    HWND button = FindButton(box, text);
    if (button == nullptr) {
        return false;
    }
    const auto id = static_cast<WORD>(GetDlgCtrlID(button));
    return PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button)) != FALSE;
}

} // namespace harness
