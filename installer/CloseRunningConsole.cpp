// The Windows Installer package's custom action before it replaces or removes PelorinConsole.exe: a console that
// runs from that file is asked to close as the operator's own close does (WM_CLOSE to its window, on which it says
// goodbye to the service), and the action waits until it has ended. A console that does not end, or that runs
// where no window of it can be reached (another user's session), ends the action with kConsoleRuns: the package
// then fails before it has changed anything, rather than replacing the file at the next restart.
//   CloseRunningConsole.exe "<folder>\PelorinConsole.exe" <UILevel>
// With a user interface (UILevel above 2) the operator is told and may close it and retry; a silent run asks
// nobody.
#include <string>

#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include "protocol/ConsoleNames.h"

namespace {

constexpr int kConsoleRuns = 4;
constexpr int kBadArguments = 2;
constexpr DWORD kCloseWait = 30000;
constexpr wchar_t kProduct[] = L"Tulvaro Pelorin Console";

std::wstring FullPath(const std::wstring& path) {
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) {
            return path;
        }
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.resize(length);
    }
}

// The program file of a process, or nothing when it cannot be opened for that.
std::wstring ImageOf(HANDLE process) {
    std::wstring image(32768, L'\0');
    DWORD size = static_cast<DWORD>(image.size());
    if (!QueryFullProcessImageNameW(process, 0, image.data(), &size)) {
        return {};
    }
    image.resize(size);
    return image;
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
    // Windows paths compare without regard to case.
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

class ConsoleCloser {
public:
    ConsoleCloser(std::wstring exe, bool interactive) : exe_(FullPath(exe)), interactive_(interactive) {}

    // True when no console runs from the file any more.
    bool Run() {
        for (;;) {
            if (!CloseWindows()) {
                return false;
            }
            if (!AnyProcessRuns()) {
                return true;
            }
            // A console whose window is on another desktop: it cannot be closed from here.
            if (!AskToRetry(L" is running from\r\n" + exe_ +
                            L"\r\nwhere this installation cannot close it (another user's session). Close it there, "
                            L"then press Retry.")) {
                return false;
            }
        }
    }

private:
    // Closes each console window whose process runs the file; false when one of them does not end.
    bool CloseWindows() {
        HWND window = nullptr;
        while ((window = FindWindowExW(nullptr, window, kConsoleWindowClass, nullptr)) != nullptr) {
            DWORD id = 0;
            GetWindowThreadProcessId(window, &id);
            const HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
            if (process == nullptr) {
                continue;
            }
            bool ended = true;
            if (SamePath(ImageOf(process), exe_)) {
                PostMessageW(window, WM_CLOSE, 0, 0);
                while (WaitForSingleObject(process, kCloseWait) != WAIT_OBJECT_0) {
                    if (!AskToRetry(L" is still running from\r\n" + exe_ +
                                    L"\r\nand has not closed. Close it, then "
                                    L"press Retry.")) {
                        ended = false;
                        break;
                    }
                }
                // The list of windows has changed: start it again.
                window = nullptr;
            }
            CloseHandle(process);
            if (!ended) {
                return false;
            }
        }
        return true;
    }

    bool AnyProcessRuns() const {
        const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        if (snapshot == INVALID_HANDLE_VALUE) {
            return false;
        }
        bool found = false;
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof(entry);
        for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry)) {
            if (lstrcmpiW(entry.szExeFile, L"PelorinConsole.exe") != 0) {
                continue;
            }
            const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
            if (process != nullptr) {
                found = SamePath(ImageOf(process), exe_);
                CloseHandle(process);
            }
        }
        CloseHandle(snapshot);
        return found;
    }

    bool AskToRetry(const std::wstring& after) const {
        if (!interactive_) {
            return false;
        }
        const std::wstring text = kProduct + after;
        return MessageBoxW(nullptr, text.c_str(), kProduct, MB_RETRYCANCEL | MB_ICONEXCLAMATION | MB_SETFOREGROUND) ==
               IDRETRY;
    }

    std::wstring exe_;
    bool interactive_;
};

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || count != 3) {
        return kBadArguments;
    }
    // INSTALLUILEVEL_NONE is 2; basic, reduced and full interfaces are above it.
    const bool interactive = _wtoi(arguments[2]) > 2;
    ConsoleCloser closer(arguments[1], interactive);
    const bool closed = closer.Run();
    LocalFree(arguments);
    return closed ? 0 : kConsoleRuns;
}
