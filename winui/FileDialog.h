#pragma once
// The common file dialogs as the framework's dialogs set them up: the read-only box hidden, resizable.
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

struct SaveDialogSetup {
    std::wstring fileName; // proposed, without a folder: the dialog starts where it last was
    std::wstring filterDescription;
    std::wstring filterPattern;
    std::wstring defaultExtension; // added to a name typed without one ("txt")
};

// The full path to save to, its folder existing; a file that exists there has been confirmed to be replaced. None
// when the operator cancels. Throws PlatformError when the dialog cannot be shown.
std::optional<std::wstring> ChooseFileToSave(HWND owner, const SaveDialogSetup& setup);
