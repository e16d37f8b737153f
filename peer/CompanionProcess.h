#pragma once
// One companion program's process as the service starts, watches and closes it.
#include <optional>
#include <string>

#include <windows.h>

#include "link/Udp.h"

class CompanionProcess {
public:
    // Whether the process runs. The first look after it ended by itself returns false and leaves its exit
    // code for TakeExitCode.
    bool IsRunning();
    std::optional<DWORD> TakeExitCode();

    // Starts the executable in its own folder; throws PlatformError with the system's text when it cannot.
    void Start(const std::wstring& path);

    // Takes over a process already running from this executable (started before the service, or by an
    // earlier run of it); its id, or none.
    std::optional<DWORD> Adopt(const std::wstring& path);

    enum class CloseResult { NotRunning, Closed, Terminated };
    // WM_CLOSE to the process's top-level windows; what has not ended within graceMs is terminated.
    CloseResult Close(DWORD graceMs);

    DWORD Id() const noexcept { return id_; }

private:
    UniqueHandle process_;
    DWORD id_ = 0;
    std::optional<DWORD> exitCode_;
};
