#include "winui/FileDialog.h"

#include <cderr.h>
#include <commdlg.h>

#include <algorithm>

#include "base/WinError.h"
#include "winui/ComOnDemand.h"

namespace {

// Long enough for any path the dialog can return.
constexpr std::size_t kPathChars = 32768;

std::optional<std::wstring> Show(HWND owner, const OpenDialogSetup& setup, const std::wstring& fileName,
                                 DWORD& failure) {
    std::wstring filter = setup.filterDescription + L'\0' + setup.filterPattern + L'\0';
    std::wstring path(kPathChars, L'\0');
    fileName.copy(path.data(), std::min(fileName.size(), kPathChars - 1));

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = static_cast<DWORD>(path.size());
    dialog.lpstrInitialDir = setup.initialFolder.empty() ? nullptr : setup.initialFolder.c_str();
    // The chosen executable must exist; the console's own working folder stays where it was.
    dialog.Flags =
        OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR;
    failure = 0;
    // The dialog, with the shell inside it, wants COM on this thread.
    NeedComOnThisThread();
    if (!GetOpenFileNameW(&dialog)) {
        failure = CommDlgExtendedError();
        return std::nullopt;
    }
    path.resize(wcsnlen(path.c_str(), path.size()));
    return path;
}

} // namespace

std::optional<std::wstring> ChooseFileToOpen(HWND owner, const OpenDialogSetup& setup) {
    DWORD failure = 0;
    auto chosen = Show(owner, setup, setup.fileName, failure);
    // A name that the dialog refuses to start with (a path edit holding a bad name) is left out, not fatal.
    if (failure == FNERR_INVALIDFILENAME) chosen = Show(owner, setup, {}, failure);
    if (failure != 0)
        throw PlatformError(L"Dosya seçme penceresi açılamadı (ortak iletişim kutusu hatası " +
                            std::to_wstring(failure) + L")");
    return chosen;
}
