#pragma once
// A program under test, started as an operator would start it: by its executable, from its own folder.
#include <chrono>
#include <optional>
#include <string>

#include <windows.h>

namespace harness {

class AppProcess {
public:
    // Starts exePath with no arguments in workingFolder (the exe's own folder when empty).
    // Throws std::runtime_error when CreateProcessW fails.
    static AppProcess Launch(const std::wstring& exePath, const std::wstring& workingFolder = {});

    AppProcess() = default;
    // A process still running at destruction is killed: a failed test must not leave a console behind.
    ~AppProcess();
    AppProcess(AppProcess&& other) noexcept;
    AppProcess& operator=(AppProcess&& other) noexcept;
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;

    explicit operator bool() const noexcept { return process_ != nullptr; }
    HANDLE Handle() const noexcept { return process_; }
    DWORD Id() const noexcept { return processId_; }

    bool IsRunning() const;
    // The exit code once the process has ended within timeout; empty while it still runs.
    std::optional<DWORD> WaitForExit(std::chrono::milliseconds timeout) const;
    // TerminateProcess and wait for the end; harmless when it has ended already.
    void Kill(UINT exitCode = 99);

private:
    void Close() noexcept;

    HANDLE process_ = nullptr;
    DWORD processId_ = 0;
};

} // namespace harness
