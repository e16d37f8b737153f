#include "winui/FileDialog.h"

#include <cderr.h>
#include <commdlg.h>

#include <algorithm>

#include "base/WinError.h"
#include "winui/ComOnDemand.h"

namespace {

// Long enough for any path the dialog can return.
constexpr std::size_t kPathChars = 32768;

struct DialogText {
    std::wstring filter;
    std::wstring path;
};

// The dialog's buffers: the filter as one entry, and room for the path starting with the given name.
DialogText Buffers(const std::wstring& description, const std::wstring& pattern, const std::wstring& fileName) {
    DialogText text{description + L'\0' + pattern + L'\0', std::wstring(kPathChars, L'\0')};
    fileName.copy(text.path.data(), std::min(fileName.size(), kPathChars - 1));
    return text;
}

OPENFILENAMEW Setup(HWND owner, DialogText& text, DWORD flags) {
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = text.filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = text.path.data();
    dialog.nMaxFile = static_cast<DWORD>(text.path.size());
    // The console's own working folder stays where it was.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | flags;
    return dialog;
}

// Runs the dialog: the chosen path, or none with the dialog's failure code (0 when the operator cancelled).
template <typename Dialog>
std::optional<std::wstring> Run(OPENFILENAMEW& dialog, DialogText& text, Dialog run, DWORD& failure) {
    failure = 0;
    // The dialog, with the shell inside it, wants COM on this thread.
    NeedComOnThisThread();
    if (!run(&dialog)) {
        failure = CommDlgExtendedError();
        return std::nullopt;
    }
    text.path.resize(wcsnlen(text.path.c_str(), text.path.size()));
    return std::move(text.path);
}

std::optional<std::wstring> Show(HWND owner, const OpenDialogSetup& setup, const std::wstring& fileName,
                                 DWORD& failure) {
    DialogText text = Buffers(setup.filterDescription, setup.filterPattern, fileName);
    // The chosen executable must exist.
    OPENFILENAMEW dialog = Setup(owner, text, OFN_FILEMUSTEXIST);
    dialog.lpstrInitialDir = setup.initialFolder.empty() ? nullptr : setup.initialFolder.c_str();
    return Run(dialog, text, &GetOpenFileNameW, failure);
}

[[noreturn]] void ThrowDialogFailure(DWORD failure) {
    throw PlatformError(L"Dosya seçme penceresi açılamadı (ortak iletişim kutusu hatası " + std::to_wstring(failure) +
                        L")");
}

} // namespace

std::optional<std::wstring> ChooseFileToOpen(HWND owner, const OpenDialogSetup& setup) {
    DWORD failure = 0;
    auto chosen = Show(owner, setup, setup.fileName, failure);
    // A name that the dialog refuses to start with (a path edit holding a bad name) is left out, not fatal.
    if (failure == FNERR_INVALIDFILENAME) chosen = Show(owner, setup, {}, failure);
    if (failure != 0) ThrowDialogFailure(failure);
    return chosen;
}

std::optional<std::wstring> ChooseFileToSave(HWND owner, const SaveDialogSetup& setup) {
    DialogText text = Buffers(setup.filterDescription, setup.filterPattern, setup.fileName);
    OPENFILENAMEW dialog = Setup(owner, text, OFN_OVERWRITEPROMPT);
    dialog.lpstrDefExt = setup.defaultExtension.empty() ? nullptr : setup.defaultExtension.c_str();
    DWORD failure = 0;
    auto chosen = Run(dialog, text, &GetSaveFileNameW, failure);
    if (failure != 0) ThrowDialogFailure(failure);
    return chosen;
}
