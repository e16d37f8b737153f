#pragma once
// The system's file dialogs (the Common Item Dialog), owned by the window that asks: one filter entry, a proposed
// name, file-system paths only, the console's working folder left as it was.
#include <optional>
#include <string>
#include <string_view>

#include <windows.h>

struct OpenDialogSetup {
    std::wstring initialFolder; // where the dialog opens; one that is not there leaves it where it would start
    std::wstring fileName;
    // One filter entry: what the list says and the pattern it lists ("Halvar.exe", "Halvar.exe").
    std::wstring filterDescription;
    std::wstring filterPattern;
};

// The full path of the chosen file, which exists; none when the operator cancels. Throws PlatformError when the
// dialog cannot be shown.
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
