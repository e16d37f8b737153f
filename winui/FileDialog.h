#pragma once
// The common file-open dialog as the framework's open dialog sets it up: the read-only box hidden, resizable.
#include <optional>
#include <string>
#include <string_view>

#include <windows.h>

struct OpenDialogSetup {
    std::wstring initialFolder;
    std::wstring fileName;
    // One filter entry: what the list says and the pattern it lists ("Halvar.exe", "Halvar.exe").
    std::wstring filterDescription;
    std::wstring filterPattern;
};

// The full path of the chosen file; none when the operator cancels. Throws PlatformError when the dialog
// cannot be shown.
std::optional<std::wstring> ChooseFileToOpen(HWND owner, const OpenDialogSetup& setup);
