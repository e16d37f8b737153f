#pragma once
// A program under test, started as an operator would start it: by its executable, from its own folder.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

#include "base/Handles.h"

namespace harness {

// After a failed start (the last error set by CreateProcessW): true when it is to be made again, which is said
// on standard error. Only for ERROR_INTERNAL_ERROR, and at most twice: that is how Wine reports a new process
// that ended inside Wine's own start-up, before any code of the program ran. About one start in 6 000 here, of
// any program: the new process finds the fixed address of Windows' shared user data page already taken in the
// host's randomised layout ("failed to map the shared user data: c0000018"). Nothing of the program happened,
// so only that call is made again. Otherwise false, the last error kept.
bool StartAgainAfterWineStartFault(const std::wstring& exePath, int attempt);

// Calls start (a CreateProcessW call) until it succeeds or StartAgainAfterWineStartFault says no.
template <typename Start>
BOOL StartProcess(const std::wstring& exePath, Start start) {
    for (int attempt = 1;; ++attempt) {
        if (start()) return TRUE;
        if (!StartAgainAfterWineStartFault(exePath, attempt)) return FALSE;
    }
}

class AppProcess {
public:
    // Starts exePath with arguments (none when empty) in workingFolder (the exe's own folder when empty).
    // Throws std::runtime_error when CreateProcessW fails.
    static AppProcess Launch(const std::wstring& exePath, const std::wstring& workingFolder = {},
                             const std::wstring& arguments = {});
    // Starts a console program (a service) in its own folder without a console window, its standard output and
    // error written to the two files (replaced). Only those two handles are handed down: under Wine an inherited
    // socket of the test would keep its port taken after the test has closed it.
    static AppProcess LaunchWithOutput(const std::wstring& exePath, const std::wstring& outputPath,
                                       const std::wstring& errorPath);
    // The same with handles of the caller's as its standard output and error (inheritable; they may be one
    // handle), which stay open in the caller.
    static AppProcess LaunchWithOutput(const std::wstring& exePath, HANDLE output, HANDLE error);

    AppProcess() = default;
    // A process still running at destruction is killed: a failed test must not leave a console behind.
    ~AppProcess();
    AppProcess(AppProcess&& other) noexcept;
    AppProcess& operator=(AppProcess&& other) noexcept;
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;

    explicit operator bool() const noexcept { return static_cast<bool>(process_); }
    HANDLE Handle() const noexcept { return process_.Get(); }
    DWORD Id() const noexcept { return processId_; }

    bool IsRunning() const;
    // The exit code once the process has ended within timeout; empty while it still runs.
    std::optional<DWORD> WaitForExit(std::chrono::milliseconds timeout) const;
    // TerminateProcess and wait for the end; harmless when it has ended already.
    void Kill(UINT exitCode = 99);

private:
    UniqueHandle process_;
    DWORD processId_ = 0;
};

// The running processes started from exePath, as a task manager finds them by their image path: programs that a
// program under test started in its turn.
std::vector<DWORD> RunningProcessesOf(const std::wstring& exePath);
// TerminateProcess by process id and wait for the end; harmless when there is no such process.
void KillProcessById(DWORD processId);

} // namespace harness
