#include "winui/FileDialog.h"

#include <commctrl.h>
#include <shobjidl.h>

#include "base/Handles.h"
#include "base/WideText.h"
#include "base/WinError.h"
#include "winui/ComOnDemand.h"
#include "winui/TypedPath.h"

namespace {

void Check(HRESULT result) {
    if (FAILED(result)) ThrowSystemError(L"Dosya seçme penceresi açılamadı", static_cast<unsigned long>(result));
}

template <typename Dialog>
UniqueCom<Dialog> Create(REFCLSID kind) {
    // The dialog, with the shell inside it, wants COM (single-threaded) on this thread.
    NeedComOnThisThread();
    Dialog* dialog = nullptr;
    Check(CoCreateInstance(kind, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog)));
    return UniqueCom<Dialog>(dialog);
}

// Text that a dialog call hands over, or empty.
std::wstring TakeText(HRESULT result, PWSTR text) {
    const UniqueTaskText owned(text);
    return SUCCEEDED(result) && owned ? std::wstring(owned.Get()) : std::wstring();
}

// The file-system path of the folder the dialog shows; empty for a folder of another kind.
std::wstring FolderOf(IFileDialog& dialog) {
    IShellItem* folder = nullptr;
    if (FAILED(dialog.GetFolder(&folder))) return {};
    const UniqueCom<IShellItem> owned(folder);
    PWSTR path = nullptr;
    const HRESULT result = owned.Get()->GetDisplayName(SIGDN_FILESYSPATH, &path);
    return TakeText(result, path);
}

// Stands before the dialog's own handling of its Save or Open button (and of Enter, which the dialog turns into
// the same command): a name that makes a path longer than the system's plain path calls take closes the dialog
// with that path kept, and nothing of the name reaches the dialog's own path handling (under Wine 8 a name past
// that length overruns its fixed path buffers and ends the process). It is found as the dialog shows its first
// folder, through the dialog's own window.
class LongPathGuard final : public IFileDialogEvents {
public:
    LongPathGuard(IFileDialog& dialog, std::wstring extension) : dialog_(dialog), extension_(std::move(extension)) {}
    LongPathGuard(const LongPathGuard&) = delete;
    LongPathGuard& operator=(const LongPathGuard&) = delete;
    ~LongPathGuard() {
        if (window_) RemoveWindowSubclass(window_, &Procedure, 0);
    }

    // The path refused, when the dialog was closed for one.
    const std::optional<std::wstring>& Refused() const { return refused_; }

    IFACEMETHODIMP QueryInterface(REFIID id, void** object) override {
        if (!object) return E_POINTER;
        if (IsEqualIID(id, __uuidof(IUnknown)) || IsEqualIID(id, __uuidof(IFileDialogEvents))) {
            *object = static_cast<IFileDialogEvents*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The guard lives on the stack of the call that shows the dialog and outlives the dialog's hold on it.
    IFACEMETHODIMP_(ULONG) AddRef() override { return 2; }
    IFACEMETHODIMP_(ULONG) Release() override { return 1; }

    IFACEMETHODIMP OnFolderChange(IFileDialog*) override {
        if (!window_) Attach();
        return S_OK;
    }
    IFACEMETHODIMP OnFileOk(IFileDialog*) override { return S_OK; }
    IFACEMETHODIMP OnFolderChanging(IFileDialog*, IShellItem*) override { return S_OK; }
    IFACEMETHODIMP OnSelectionChange(IFileDialog*) override { return S_OK; }
    IFACEMETHODIMP OnShareViolation(IFileDialog*, IShellItem*, FDE_SHAREVIOLATION_RESPONSE*) override {
        return E_NOTIMPL;
    }
    IFACEMETHODIMP OnTypeChange(IFileDialog*) override { return S_OK; }
    IFACEMETHODIMP OnOverwrite(IFileDialog*, IShellItem*, FDE_OVERWRITE_RESPONSE*) override { return E_NOTIMPL; }

private:
    void Attach() {
        IOleWindow* window = nullptr;
        if (FAILED(dialog_.QueryInterface(IID_PPV_ARGS(&window)))) return;
        const UniqueCom<IOleWindow> owned(window);
        HWND handle = nullptr;
        if (SUCCEEDED(owned.Get()->GetWindow(&handle)) && handle &&
            SetWindowSubclass(handle, &Procedure, 0, reinterpret_cast<DWORD_PTR>(this)))
            window_ = handle;
    }

    // The path the dialog would act on, when it is too long.
    std::optional<std::wstring> TooLong() {
        PWSTR typed = nullptr;
        const HRESULT result = dialog_.GetFileName(&typed);
        const std::wstring name = TakeText(result, typed);
        if (name.empty()) return std::nullopt;
        const std::u16string path = TypedPath(Utf16View(FolderOf(dialog_)), Utf16View(name), Utf16View(extension_));
        if (path.size() <= kLongestPlainPath) return std::nullopt;
        return AsWide(path);
    }

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                      DWORD_PTR data) {
        auto& guard = *reinterpret_cast<LongPathGuard*>(data);
        if (message == WM_COMMAND && LOWORD(wParam) == IDOK && !guard.refused_) {
            guard.refused_ = guard.TooLong();
            if (guard.refused_) {
                guard.dialog_.Close(HRESULT_FROM_WIN32(ERROR_CANCELLED));
                return 0;
            }
        }
        if (message == WM_NCDESTROY) {
            RemoveWindowSubclass(window, &Procedure, 0);
            guard.window_ = nullptr;
        }
        return DefSubclassProc(window, message, wParam, lParam);
    }

    IFileDialog& dialog_;
    std::wstring extension_;
    HWND window_ = nullptr;
    std::optional<std::wstring> refused_;
};

// What both dialogs share: the options (a file-system path only; the console's own working folder stays where it
// was), the one filter entry, the proposed name.
void SetUp(IFileDialog& dialog, FILEOPENDIALOGOPTIONS options, const std::wstring& description,
           const std::wstring& pattern, const std::wstring& fileName) {
    Check(dialog.SetOptions(options | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR));
    const COMDLG_FILTERSPEC filter{description.c_str(), pattern.c_str()};
    Check(dialog.SetFileTypes(1, &filter));
    Check(dialog.SetFileTypeIndex(1));
    Check(dialog.SetFileName(fileName.c_str()));
}

// Shows the dialog owned by owner: the chosen file's full path, or none when the operator cancels. A path too long
// for the system is refused: PlatformError "<refusal><path>" and the system's reason on a second line.
std::optional<std::wstring> Run(IFileDialog& dialog, HWND owner, const std::wstring& extension,
                                std::wstring_view refusal) {
    LongPathGuard guard(dialog, extension);
    DWORD cookie = 0;
    Check(dialog.Advise(&guard, &cookie));
    const HRESULT shown = dialog.Show(owner);
    dialog.Unadvise(cookie);
    // On Windows the owner is active again once the dialog has gone, and with it the control that had the focus.
    // Wine 8 leaves the activation with a window of the dialog's own (its pane for added controls), and passes it on
    // to the next top-level window, which may be another program's (explorer's notification area), when the dialog
    // object is released: the owner takes it back while it is still this thread's to give. Wine 10 may have passed
    // it on already when Show returns, on a busy machine: then the owner asks for the foreground again, which the
    // program that the operator has just been using is allowed (SetForegroundWindow). On Windows both are no-ops.
    if (const HWND active = GetActiveWindow(); owner && active && active != owner) SetActiveWindow(owner);
    if (owner && IsWindowEnabled(owner) && GetForegroundWindow() != owner) SetForegroundWindow(owner);
    if (guard.Refused())
        throw PlatformError(std::wstring(refusal) + *guard.Refused() + L"\n" +
                            SystemErrorText(ERROR_FILENAME_EXCED_RANGE));
    if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return std::nullopt;
    Check(shown);
    IShellItem* chosen = nullptr;
    Check(dialog.GetResult(&chosen));
    const UniqueCom<IShellItem> item(chosen);
    PWSTR path = nullptr;
    Check(item.Get()->GetDisplayName(SIGDN_FILESYSPATH, &path));
    return TakeText(S_OK, path);
}

} // namespace

std::optional<std::wstring> ChooseFileToOpen(HWND owner, const OpenDialogSetup& setup) {
    const auto dialog = Create<IFileOpenDialog>(CLSID_FileOpenDialog);
    // The chosen executable must exist.
    SetUp(*dialog.Get(), FOS_FILEMUSTEXIST, setup.filterDescription, setup.filterPattern, setup.fileName);
    // A folder that is not there (a path edit holding an old place) leaves the dialog where it would start anyway.
    IShellItem* folder = nullptr;
    if (!setup.initialFolder.empty() &&
        SUCCEEDED(SHCreateItemFromParsingName(setup.initialFolder.c_str(), nullptr, IID_PPV_ARGS(&folder)))) {
        const UniqueCom<IShellItem> owned(folder);
        Check(dialog.Get()->SetFolder(owned.Get()));
    }
    return Run(*dialog.Get(), owner, {}, L"Dosya seçilemedi: ");
}

std::optional<std::wstring> ChooseFileToSave(HWND owner, const SaveDialogSetup& setup) {
    const auto dialog = Create<IFileSaveDialog>(CLSID_FileSaveDialog);
    SetUp(*dialog.Get(), FOS_OVERWRITEPROMPT, setup.filterDescription, setup.filterPattern, setup.fileName);
    if (!setup.defaultExtension.empty()) Check(dialog.Get()->SetDefaultExtension(setup.defaultExtension.c_str()));
    return Run(*dialog.Get(), owner, setup.defaultExtension, L"Dosya kaydedilemedi: ");
}
